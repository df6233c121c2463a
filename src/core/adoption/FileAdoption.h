#pragma once

#include "core/adoption/AdoptionPlan.h"
#include "core/adoption/BatchItem.h"

#include <QString>

#include <optional>

class DownloadLog;
class OriginalSourceStore;

// Adopting one batch item of a kind that needs no look-up on the way: its download-log row in the
// library at `libraryFolder`, its original-source event, and for photos the EXIF comment.
// Blocking (hashing, fsynced appends, the image rewrite): the batch run calls these on a worker
// thread, one item at a time.
//
// True means adopted on disk: the row was appended or the log already records this file under
// the row's id, and the event, where the kind saves one, reached the store's file.
namespace FileAdoption {

// The EXIF comment value a batch-adopted photo carries in place of a source address.
inline constexpr QLatin1String adoptedTagValue{"crvt-adopted"};

// Writes, when due, the plan's event and then its row, into `libraryFolder` under `log`'s lock; a
// failed event writes no row.
bool save(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store, const AdoptionPlan::Plan &plan);

// A photo that cannot be read writes nothing and fails; the tag's result is not looked at.
bool adoptPhotoFile(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store, const BatchItem &item);
bool adoptAudioFile(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store, const BatchItem &item);
bool adoptScreenRecording(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store,
                          const BatchItem &item);
// `lookedUpTitle` is the agency page's title, looked up by the caller in the detail case.
bool adoptStockFile(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store, const BatchItem &item,
                    const std::optional<QString> &lookedUpTitle = std::nullopt);

} // namespace FileAdoption
