#pragma once

#include "core/base/FolderNames.h"
#include "core/media/LibraryIntegritySummary.h"
#include "core/media/LoggedIndex.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class OriginalSourceStore;
struct LibraryScanMemory;

// One scan of the library folder: which media files at its top level no record accounts for
// (by file name, by the video id in square brackets in the name, by an original-source entry, or
// by the source address embedded in the file), and how the log and the original-source store
// disagree with the folder. The library watcher runs it on its worker thread and publishes the
// outcome; everything it reads is read afresh each time.
//
// Free functions without state; any thread but the GUI thread, since a file that no cheaper rule
// settles costs one run of the media processor.
namespace LibraryScan {

// The 23 extensions, lower case, that the scan counts as media. Its own list, narrower than the
// one of drops and adoption.
const QSet<QString> &mediaExtensions();

// Files with a video id in their name that changed this recently may still wait for their log row.
inline constexpr std::chrono::seconds freshness{90};

struct Inputs
{
    QString folder;
    QString logPath;
    // Looked up through its locked look-ups and one copy of its table; none reads as empty.
    const OriginalSourceStore *store = nullptr;
    // The settings reconcileLibraryLocationMode and dismissedOrphanKeys as stored.
    QString locationMode;
    QString dismissedOrphanKeys;
    // The media processor; empty when none can run.
    QString ffmpegPath;
    std::chrono::milliseconds dumpTimeLimit{30000};
    QDateTime now = QDateTime::currentDateTime();
};

struct Outcome
{
    // The media files nothing accounts for, in listing order, dismissed names not yet removed.
    QStringList candidates;
    LibraryIntegritySummary summary;
    // What the folder's listing found, for another listing's user to tell whether it still stands.
    FolderNames listedNames;
};

// Scans `inputs.folder`; none when it is not a folder that can be listed.
std::optional<Outcome> run(const Inputs &inputs);
// The same outcome, with what the last scan left in `memory`: when the log only grew since, and
// the rows appended settle every change (of the folder, the store, the settings), only those rows
// are read; anything else reads the whole log. Leaves in `memory` what the next scan needs.
std::optional<Outcome> run(const Inputs &inputs, LibraryScanMemory &memory);

// The first run of 6 to 64 letters, digits, "_" or "-" between square brackets; none without one.
std::optional<QString> videoId(const QString &filename);
// The same in a name's UTF-8 bytes.
std::optional<QByteArrayView> videoId(QByteArrayView utf8Name);

// A file whose name carries a video id and that changed (or, without a modification time, was
// created) less than `freshness` before `now`, or in the future, is left to a later scan. A file
// whose dates cannot be read is not deferred.
bool shouldDeferFreshCorvantisFile(const QFileInfo &file, const QDateTime &now);

// The source address the file carries: an image's own provenance tag when it has one (even an
// empty one; the media processor is not run then), else what the media processor's metadata dump
// names. None without a media processor, when the dump fails or is stopped at `limit`, or when it
// names nothing.
std::optional<QString> embeddedSourceURL(const QString &path, const QString &ffmpegPath,
                                         std::chrono::milliseconds limit);

// The orphaned original-source keys, sorted: keys whose name ("filename::" removed) is not
// dismissed and that no row accounts for (a prefixed key by a row's exact file name, any other
// by a row's video id).
QStringList orphanedKeys(const QStringList &storeKeys, const QList<LoggedIndex::Row> &rows,
                         const QString &dismissedOrphanKeys);

} // namespace LibraryScan
