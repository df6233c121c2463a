#pragma once

// exiv2's XMP parser keeps global state that is not safe to set up from two threads at once, and
// the library scan, adoption and the launch back-fill all read images concurrently. Every caller
// of exiv2 in the core calls prepareExiv2() first; the first call initialises the parser with a
// lock function, later calls cost one atomic check. Any thread; no owner.
namespace ImageMetadata {

void prepareExiv2();

} // namespace ImageMetadata
