#pragma once

// Linux's normal scheduling has no thread priorities: a low one asked of Qt changes nothing. Work
// behind what the user waits for takes a higher nice value of its own instead, which the processes
// it starts keep.
namespace ThreadPriority {

enum class Lowering {
    // Ten above the rest: work that something the user waits for may wait for in turn.
    Behind,
    // The lowest there is: work nothing waits for (the library's integrity scan). Ten above the
    // rest, the scan still took a tenth of a core from the history list being made beside it,
    // and at a million rows held the list's idle back by a tenth of a second.
    Last,
};

// The nice value of `Last`.
inline constexpr int kLowest = 19;

// Lowers the calling thread, once: a thread lowered already is left as it is (its priority cannot
// be raised again).
void lowerThisThread(Lowering lowering);

} // namespace ThreadPriority
