#pragma once

// Linux's normal scheduling has no thread priorities: a low one asked of Qt changes nothing. Work
// behind what the user waits for takes a higher nice value of its own instead, which the processes
// it starts keep.
namespace ThreadPriority {

// The nice value a lowered thread takes.
inline constexpr int kLowest = 19;

// Lowers the calling thread to kLowest, once: a thread lowered already is left as it is.
void lowerThisThread();

} // namespace ThreadPriority
