#pragma once

// Linux's normal scheduling has no thread priorities: a low one asked of Qt changes nothing. Work
// behind what the user waits for takes a higher nice value of its own instead, which the processes
// it starts keep.
namespace ThreadPriority {

enum class Lowering {
    // Five above the program's main thread: the program's own long work (WorkPool). At its
    // priority the history list being made held a window's paint: Qt's raster engine hands the
    // parts of a large fill to threads of its own and waits for them, and on two cores those
    // threads waited a scheduling slice for the list's, 4-5 ms a fill.
    Background,
    // Ten above the program's main thread: work that something the user waits for may wait for in
    // turn, behind the program's own (the listing of a large folder).
    Behind,
    // The lowest there is: work nothing waits for (the library's integrity scan). Ten above the
    // rest, the scan still took a tenth of a core from the history list being made beside it,
    // and at a million rows held the list's idle back by a tenth of a second.
    Last,
};

// The nice value of `Last`.
inline constexpr int kLowest = 19;

// Lowers the calling thread, once, to the nice value of `lowering` counted from the main thread's:
// a thread lowered already is left as it is (its priority cannot be raised again), and so is the
// main thread, which runs a task of a pool when it waits for one that has not started yet.
void lowerThisThread(Lowering lowering);

} // namespace ThreadPriority
