#pragma once

// Hands memory that the process has freed back to the system. The allocator keeps what large
// transient work (reading a 100,000-row log) freed for reuse, so the resident size would stay at
// that work's peak for the life of the process. Any thread; costs a few milliseconds.
namespace FreedMemory {

void release();

} // namespace FreedMemory
