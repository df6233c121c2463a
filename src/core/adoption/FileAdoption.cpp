#include "adoption/FileAdoption.h"

#include "media/ImageMetadata.h"
#include "records/CSVLogger.h"
#include "records/OriginalSourceStore.h"
#include "tools/FileDigest.h"

#include <QFileInfo>

namespace FileAdoption {

bool save(const QString &libraryFolder, OriginalSourceStore &store, const AdoptionPlan::Plan &plan)
{
    const AdoptionPlan::LogRow &row = plan.row;
    const auto outcome = CSVLogger::logIn(libraryFolder, row.handle, row.displayName, row.title,
                                          row.url, row.uploadDate, row.videoId, row.filename,
                                          row.tag, row.sha256);
    if (outcome == CSVLogger::LogOutcome::Failed)
        return false;
    if (plan.saveOnlyWhenPopulated && !plan.draft.isPopulated())
        return true;
    OriginalSource source = plan.draft.toOriginalSource(QStringLiteral("filename"));
    if (!plan.obtainedURL.isEmpty())
        source.obtainedURL = plan.obtainedURL;
    return store.appendEvent(plan.sourceKey(), source);
}

bool adoptPhotoFile(const QString &libraryFolder, OriginalSourceStore &store, const BatchItem &item)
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
    return save(libraryFolder, store, AdoptionPlan::photo(item, digest));
}

bool adoptAudioFile(const QString &libraryFolder, OriginalSourceStore &store, const BatchItem &item)
{
    return save(libraryFolder, store, AdoptionPlan::audio(item));
}

bool adoptScreenRecording(const QString &libraryFolder, OriginalSourceStore &store,
                          const BatchItem &item)
{
    return save(libraryFolder, store, AdoptionPlan::screenRecording(item));
}

bool adoptStockFile(const QString &libraryFolder, OriginalSourceStore &store, const BatchItem &item,
                    const std::optional<QString> &lookedUpTitle)
{
    return save(libraryFolder, store, AdoptionPlan::stock(item, lookedUpTitle));
}

} // namespace FileAdoption
