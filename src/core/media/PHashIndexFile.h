#pragma once

#include "core/media/PHashIndex.h"

#include <QByteArray>
#include <QMutex>

#include <optional>

// The index file as the index operations share it (PHashIndex.cpp, PHashIndexTasks.cpp): its one
// write lock, its JSON form, and reading and replacing it. Internal to PHashIndex.
namespace PHashIndex::detail {

// Held for the whole read-change-write of every index file by every writer: stores, the
// migration and conflict merges. Readers take no lock: writes are atomic.
QMutex &writeLock();

// The object of string values in `json`; none for anything else.
std::optional<Index> parseIndex(QByteArrayView json);
// The index as compact JSON with sorted keys.
QByteArray formatIndex(const Index &index);

// The file at `path` read with parseIndex; none when it is missing or does not read.
std::optional<Index> readIndexFile(const QString &path);
// Replaces the file at `path` atomically; false when that failed and the old file stands.
bool writeIndexFile(const QString &path, const Index &index);

} // namespace PHashIndex::detail
