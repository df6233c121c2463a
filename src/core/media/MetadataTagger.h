#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class Library;
class QThreadPool;

// The provenance tag inside media files: "crvt-src:" followed by the address of the page the file
// came from, in the container's "comment" (for images, the EXIF user comment of ImageMetadata).
// The tag survives renames and moves, so adoption, the library scan and reconciliation recognise
// a file by what it holds.
//
// Free functions without state. The futures run their work on the work pool (WorkPool), never on
// the caller's thread, so the GUI thread may start them; the media processor runs as a child
// process under a time limit. Nothing here shows, logs or throws: a failure is false or nothing.
namespace MetadataTagger {

// A source address found in a file's own metadata: from a provenance tag, or from one of the
// keys that commonly hold a page address ("comment", "purl", "url", "webpage_url", "website").
struct EmbeddedSourceURL
{
    QString url;
    bool fromTag = false;

    friend bool operator==(const EmbeddedSourceURL &, const EmbeddedSourceURL &) = default;
};

// Gives the file a provenance tag naming `url` (cleaned of control characters, at most 2048
// scalars). True when the file now carries a tag: also when it already carried one, which is then
// left as it was, whatever address it names. False for an address that is empty once cleaned,
// without a media processor (images need none), for a read-only file, and when the write fails;
// the file is then untouched. Media files are rewritten with every stream copied, images through
// ImageMetadata. A symbolic link stays a link: the file it ends at takes the tag.
QFuture<bool> tagFile(const QString &path, const QString &url);

// The longest name, in bytes of UTF-8, that a file with the extension `extension` (without its
// dot) may have and still be tagged: a tag is written into a temporary file beside it whose name
// adds ".crvt_retag." and the extension, within the 255 bytes a file name can have.
qsizetype maxTaggableNameBytes(const QString &extension);

// The source address the file names: an image's own tag first, then the media processor's
// metadata dump read by parseEmbeddedSourceURL. Nothing for a missing file, or without a media
// processor when an image tag was not found.
QFuture<std::optional<EmbeddedSourceURL>> readEmbeddedSourceURL(const QString &path);
// The same on `pool`, for a caller that reads many files and bounds how many processes run.
QFuture<std::optional<EmbeddedSourceURL>> readEmbeddedSourceURL(const QString &path, QThreadPool *pool);

// Reads a metadata dump (the media processor's "ffmetadata" text): the first value holding
// "crvt-src:" (any case, any key) followed by an address wins; otherwise the first address under
// one of the fallback keys, with fromTag false. Pure; any thread.
std::optional<EmbeddedSourceURL> parseEmbeddedSourceURL(const QString &ffmetadata);

// The once-per-installation back-fill at launch: files of `library`'s folder whose bracketed 11-character video
// id is logged, and which carry no tag, get the logged address. Does nothing until a media
// processor is installed; otherwise marks metadataTaggingComplete once the log is read, and posts
// AppBus::metadataTaggingComplete(count) when it tagged a file. Blocks the calling thread, which
// must not be the GUI thread. The number of files tagged; nothing when it did not run.
std::optional<int> tagIfNeeded(Library &library);

} // namespace MetadataTagger
