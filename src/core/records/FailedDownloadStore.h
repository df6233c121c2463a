#pragma once

#include "core/records/FailedDownload.h"

#include <QList>
#include <QString>
#include <QUrl>

// The list of failed downloads in failed_downloads.json (application-data folder): newest first,
// one record per address, at most 100. Every call reads, changes and atomically rewrites the
// file under an advisory lock between processes; a file that is missing or does not decode reads
// as an empty list. A rewrite that fails leaves the old file whole and returns false.
namespace FailedDownloadStore {

constexpr int maxRecords = 100;

// Puts a record of the address at the front, replacing any older record of the same address.
bool log(const QString &url, const QString &error);
// Removes every record of the address (exact, case-sensitive match). The file is rewritten unless
// that would leave its bytes as they are: a missing or undecodable file becomes the empty list.
bool remove(const QString &url);
// Deletes the file.
void clearAll();

QString filePath();
QUrl fileURL();

// The records in the file, newest first; empty when the file is missing or does not decode.
QList<FailedDownload> load();

} // namespace FailedDownloadStore
