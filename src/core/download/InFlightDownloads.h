#pragma once

#include "core/records/QueueItem.h"

#include <QList>
#include <QString>

// The downloads a kill may cut short: the queue writes each one here when it starts and takes it
// out when it ends, so that the next start finds the ones that never ended and offers them again.
// A small JSON file, replaced whole (0600); a file that is missing or does not decode reads as
// none. What is kept is what a retry needs: the address, the quality, the audio format, the
// project label and the title shown.
namespace InFlightDownloads {

// "downloads_in_flight.json" in the application-data folder.
QString filePath();

QList<QueueItem> load(const QString &path);
// An empty list removes the file. False when the file could not be replaced.
bool save(const QString &path, const QList<QueueItem> &items);

} // namespace InFlightDownloads
