#pragma once

#include "core/media/PerceptualHashData.h"

#include <QLatin1String>
#include <QMap>
#include <QString>
#include <QStringView>

class Library;

// The index of perceptual fingerprints (PHashManager): one entry per logged video id in
// phash_index.json beside the download log, read and written as a whole.
//
// Free functions, callable from any thread. Every write of an index file (a stored fingerprint,
// the migration, a conflict merge) holds one lock for its read-change-write and replaces the file
// atomically; stores run on a worker thread of their own (the save queue), one after another.
// Failures are silent: an empty index, a write left undone; the launch indexing
// (PHashIndexTasks) recomputes what a lost write dropped.
namespace PHashIndex {

using PHashData = PerceptualHashData;

// The index as the file holds it: video id -> entry (serialize), and versionKey -> the entry
// format's version. Ordered, so every pass visits the entries in key order.
using Index = QMap<QString, QString>;

inline constexpr QLatin1String indexFileName{"phash_index.json"};
inline constexpr QLatin1String versionKey{"_v"};
inline constexpr QLatin1String currentVersion{"2"};

// phash_index.json in the library's _library folder, or in that of `libraryFolder`.
QString indexPath(const Library &library);
QString indexPathIn(const QString &libraryFolder);

// The index at `path`; empty when the file is missing or is not a JSON object whose values are
// all strings.
Index loadIndex(const QString &path);

// Stores `hashes` under `videoId` in the index at `indexPath`, replacing an older entry of the
// id. The write runs on the save queue, so this returns at once.
void saveHash(const QString &videoId, const PHashData &hashes, const QString &indexPath);
// Removes the entry of `videoId` from the index at `indexPath`, on the save queue.
void removeHash(const QString &videoId, const QString &indexPath);
// Returns when every store handed to saveHash so far has ended.
void waitForSaves();

// An entry: the duration in whole milliseconds (-1 without one), "|", then each hash as 16
// lower-case hexadecimal digits. 12.3459 s with 255 and 4096 is
// "12345|00000000000000ff0000000000001000".
QString serialize(const PHashData &hashes);
// An entry read back: no duration when the part before the bar is not a whole number or is
// negative; the hashes of each 16-digit piece that reads. An entry without both parts gives
// neither.
PHashData parseEntry(QStringView entry);

} // namespace PHashIndex
