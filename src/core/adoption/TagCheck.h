#pragma once

#include "core/adoption/KnownFileCheck.h"
#include "core/media/MetadataTagger.h"

#include <QString>

#include <functional>
#include <optional>

// What the source address embedded in an outside file says about it, from the library's own
// records: the download-log row of the address's video id, else the original-source entry of
// that id, else the log row of the address itself. Pure functions over the log's text, which the
// caller reads off the GUI thread together with the file's metadata; any thread.
namespace TagCheck {

inline constexpr QLatin1String alreadyTaggedPrefix{"already tagged: "};
inline constexpr QLatin1String embeddedSourcePrefix{"embedded source found: "};
inline constexpr QLatin1String alreadyTaggedLine{"this file is already tagged"};
inline constexpr QLatin1String embeddedSourceLine{"found source URL in file metadata"};
inline constexpr QLatin1String alreadyCapturedPrefix{"already captured: "};

// What the log (or the source store) told about the address.
struct Finding
{
    KnownFileCheck::LoggedFile row;
    QString rowId; // the video id of the row found, trimmed
    bool whole = true; // false: a row too short for more than its title
};

// The first data row holding `id` as its video id (7 or more cells); only lines that contain the
// id are split.
std::optional<Finding> rowById(const QString &logText, const QString &id);
// The first data row whose address (5 or more cells) is exactly `address`, trimmed of quotes and
// white space; handle, display name, upload date and id only from a row of 7 or more cells.
std::optional<Finding> rowByAddress(const QString &logText, const QString &address);

// The one-line description of the original-source entry stored under a video id, or empty.
using StoreTitle = std::function<QString(const QString &videoId)>;

// Everything the sheet learns from the embedded address `embedded` of the file `filename`:
// `logText` is the whole download log, or nothing when it could not be read (the address and the
// plain result line still stand, no metadata is rebuilt).
KnownFileCheck::Recognition recognise(const MetadataTagger::EmbeddedSourceURL &embedded,
                                      const std::optional<QString> &logText, const QString &filename,
                                      const StoreTitle &storeTitle);

// The result line of a file that carries no tag but that the source store knew by its name when
// the sheet opened: "already captured: " and that entry's label; empty when there is none to show
// (not known, no label, or a result line already shown).
QString untaggedResultLine(bool alreadyTagged, const QString &fetchSuccess, const QString &alreadyTaggedTitle);

} // namespace TagCheck
