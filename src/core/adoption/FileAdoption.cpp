#include "core/adoption/FileAdoption.h"

#include "core/media/ImageMetadata.h"
#include "core/records/DownloadLog.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/FileDigest.h"

#include <QFileInfo>

namespace FileAdoption {

bool save(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store, const AdoptionPlan::Plan &plan)
{
    // The event goes first: a logged row is what makes a later scan call the file adopted, so a
    // row without its event could never be retried and the event's texts would be lost. An event
    // without its row is completed by the next adoption of the file.
    if (!plan.saveOnlyWhenPopulated || plan.draft.isPopulated()) {
        OriginalSource source = plan.draft.toOriginalSource(QStringLiteral("filename"));
        if (!plan.obtainedURL.isEmpty())
            source.obtainedURL = plan.obtainedURL;
        if (!store.appendEvent(plan.sourceKey(), source))
            return false;
    }
    const LogRow &row = plan.row;
    return log.logIn(libraryFolder, row) != CSVLogger::LogOutcome::Failed;
}

bool adoptPhotoFile(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store, const BatchItem &item)
{
    // The tag rewrites the file, so it goes first: the checksum (and the id made of it) then
    // describe the file as it stays. Without the file's bytes there is no id to key the row by:
    // logging a row with an empty id and hash would claim a file the library cannot check.
    if (!QFileInfo(item.url).isFile())
        return false;
    ImageMetadata::writeCrvtTag(item.url, adoptedTagValue);
    const QString digest = FileDigest::sha256Hex(item.url);
    if (digest.isEmpty())
        return false;
    return save(log, libraryFolder, store, AdoptionPlan::photo(item, digest));
}

bool adoptAudioFile(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store, const BatchItem &item)
{
    return save(log, libraryFolder, store, AdoptionPlan::audio(item));
}

bool adoptScreenRecording(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store,
                          const BatchItem &item)
{
    return save(log, libraryFolder, store, AdoptionPlan::screenRecording(item));
}

bool adoptStockFile(DownloadLog &log, const QString &libraryFolder, OriginalSourceStore &store, const BatchItem &item,
                    const std::optional<QString> &lookedUpTitle)
{
    return save(log, libraryFolder, store, AdoptionPlan::stock(item, lookedUpTitle));
}

} // namespace FileAdoption
