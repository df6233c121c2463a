#pragma once

#include <chrono>
#include <functional>

class QWidget;

// Start-up work that the first window does not need (reading the whole log, the launch tasks)
// waits until that window has been painted once: run beside it, it took the processor and the
// memory system from the window's own start and put its first picture off. GUI thread.
namespace AfterFirstPaint {

// Runs `work` once, on a later turn of the event loop after `window` (shown already) is first
// painted, or after `latest` if it is not painted by then (a hidden window, a display that never
// exposes it), so that the work is never lost.
void run(QWidget &window, std::function<void()> work,
         std::chrono::milliseconds latest = std::chrono::milliseconds(1500));

} // namespace AfterFirstPaint
