#pragma once

// exiv2's XMP parser keeps global state that is not safe to set up from two threads at once, and
// the library scan, adoption and the launch back-fill all read images concurrently. Every caller
// of exiv2 (the tags module, and the tests that make tagged images) calls prepareExiv2() first;
// the first call initialises the parser with a lock function, later calls cost one atomic check.
// Any thread; no owner.
#include <QString>

#include <memory>

namespace Exiv2 {
class Image;
}

namespace ImageMetadata {

void prepareExiv2();

// The image at `path`, opened as a plain file: exiv2's own opener would fetch a path that reads
// like a web address over the network. Null for a format exiv2 does not know; throws what exiv2
// throws for a file it cannot open.
std::unique_ptr<Exiv2::Image> openPlainImage(const QString &path);

} // namespace ImageMetadata
