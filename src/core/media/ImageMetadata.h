#pragma once

#include <QSet>
#include <QString>

#include <optional>

// The provenance tag of still images and the two extension sets by which the rest of the system
// tells images and audio files apart. An image keeps its tag in its EXIF user comment: "crvt-src:"
// followed by the source address, or by "crvt-adopted" for photos adopted in a batch.
//
// Free functions without state; any thread may call them, several at once (exiv2 is prepared
// once, under a lock, before the first read). Both tag functions block for the file work, so
// call them off the GUI thread.
namespace ImageMetadata {

// The 18 image extensions, lower case, without the dot. Test a file's lower-cased extension.
const QSet<QString> &imageExtensions();
// The 11 audio extensions, lower case, without the dot.
const QSet<QString> &audioExtensions();

// The value after "crvt-src:" in the first tag found, possibly empty (still a tag); nothing when
// the image carries none or cannot be read. Looked for, in this order: a top-level XMP
// "description" or "UserComment" whose text begins with the prefix (the rest kept as it is), the
// EXIF user comment beginning with the prefix (likewise), then an IPTC caption holding the prefix
// anywhere (what follows its first occurrence, trimmed).
std::optional<QString> hasCrvtTag(const QString &path);

// Sets the EXIF user comment to "crvt-src:" and `value`, replacing any comment there. Only the
// metadata is rewritten: a copy beside the image is changed, read back, and renamed over the
// image, so pixels, every other picture of the file and all other metadata stay as they were.
// False, with the file untouched, when the image cannot be read, its format cannot carry EXIF
// in place (GIF, BMP, and formats exiv2 does not know, such as EXR and HEIC), the file is
// read-only, or any step fails. A symbolic link stays a link: the file it ends at is rewritten.
bool writeCrvtTag(const QString &path, const QString &value);

// The copy a rewrite works on: the path, ".crvt_retag." and the path's extension as it stands.
QString retagPath(const QString &path);

} // namespace ImageMetadata
