#pragma once

#include "core/media/MetadataDump.h"
#include "core/media/MusicTagWriter.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

// The steps behind MetadataTagger's public functions, shared by tagFile and the launch back-fill
// and open to tests. Each blocks the calling thread, which must not be the GUI thread.
namespace MetadataTagger::detail {

// Whether the file's metadata dump holds "crvt-src:" (exact case) anywhere: a tag with any
// address counts. A dump that fails to start or is stopped by `limit` counts as no tag.
bool hasCrvtTag(const QString &filePath, const QString &ffmpegPath,
                std::chrono::milliseconds limit = MetadataDump::timeLimit);

// The temporary file of a tag write: the path, ".crvt_retag." and the lower-case extension `ext`,
// which tells the media processor which container to write.
QString retagPath(const QString &filePath, const QString &ext);

// The media processor's arguments for a copy of `filePath` at `output` with every stream and the
// comment "crvt-src:" and `url`.
QStringList writeArguments(const QString &filePath, const QString &url, const QString &output);

// Writes the tag into a copy of every stream of the file and renames the copy over the file.
// False, with the file untouched and no copy left, when the processor cannot start, fails, is
// stopped by `limit` (the music-tag writer's), or the rename fails.
bool writeTag(const QString &filePath, const QString &url, const QString &ext, const QString &ffmpegPath,
              std::chrono::milliseconds limit = MusicTagWriter::timeLimit);

// The leftmost match of https?://[^\s"']+ (case-sensitive), or nothing.
std::optional<QString> firstURL(const QString &text);

// The download log at `logPath` as a map from video id to its row's "url" field (empty when the
// row has none); a later row with the same id replaces an earlier one. Empty when the log cannot
// be read. Only the address is kept: a whole row per id would cost a 100,000-row log hundreds of
// megabytes at every first launch, for the one field the back-fill reads. With `onlyIds`, only
// those ids are kept.
QHash<QString, QString> loadHistory(const QString &logPath, const QSet<QString> *onlyIds = nullptr);

} // namespace MetadataTagger::detail
