#pragma once

// Byte copies between open files, for copies that must be exact and must not read a whole file
// into memory (library moves, the log's backups). Any thread.
namespace FileBytes {

// Copies from `in`'s offset to its end into `out` at its offset: in the kernel where the two files
// allow it (a clone on file systems that share blocks), else through a buffer. 0 when done, else
// the errno of the failure (ENOSPC for a write that wrote nothing).
int copyToEnd(int in, int out);

} // namespace FileBytes
