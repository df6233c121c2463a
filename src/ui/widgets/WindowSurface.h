#pragma once

class QWidget;

// The memory a top-level window is drawn into before it reaches the screen.
namespace WindowSurface {

// Called once a window is shown, before its first paint: gives the window's backing store the
// window's size now and maps all of its pages in one call, on a worker (WorkPool). A new store's
// pages were otherwise mapped one fault at a time by the first paint's background fill: on a
// virtual machine tens of milliseconds of a window's first frame, against about one for the whole
// store at once. Does nothing for a window not shown yet, or where the system maps memory only as
// it is touched.
void prepare(QWidget *window);

} // namespace WindowSurface
