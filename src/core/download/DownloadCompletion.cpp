#include "core/download/DownloadCompletion.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/base/DesktopNotices.h"
#include "core/base/PlatformDetector.h"
#include "core/base/ThreadPriority.h"
#include "core/media/LoggedIndex.h"
#include "core/media/PHashIndex.h"
#include "core/media/PHashManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/DownloadLog.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/FileDigest.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

namespace DownloadCompletion {

namespace {

// Perceptual hashes decode frames for a while; one thread at the lowest priority keeps them from
// competing with the next download, and nothing waits for them. Qt's low priorities change nothing
// under Linux's normal scheduling: each task lowers its thread itself (ThreadPriority).
QThreadPool &hashPool()
{
    // Never destroyed at exit: a static Qt object would end after the application object, and
    // its destructor would wait for a hash that decodes for minutes.
    static QThreadPool &pool = *[] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return pool;
}

} // namespace

QString FinishedFile::path() const
{
    return QDir(libraryFolder).filePath(filename);
}

QString logHandle(const QString &handle, bool isSocial)
{
    if (isSocial && !PlatformDetector::brandName(handle))
        return QLatin1Char('@') + handle;
    return handle;
}

QString settleAndChecksum(const FinishedFile &file)
{
    FailedDownloadStore::remove(file.itemUrl);
    return FileDigest::sha256Hex(file.path());
}

void removeUnlogged(const QString &libraryFolder, const QString &filename)
{
    if (!DownloadLog::logNamesFile(libraryFolder, filename))
        QFile::remove(libraryFolder + u'/' + filename);
}

CSVLogger::LogOutcome record(DownloadLog &log, OriginalSourceStore &store, const FinishedFile &file,
                             const QString &sha256)
{
    const CSVLogger::LogOutcome outcome = log.logIn(file.libraryFolder,
        {.handle = logHandle(file.handle, file.isSocial),
         .displayName = file.displayName,
         .title = file.title,
         .url = file.provenanceAddress,
         .uploadDate = file.uploadDate,
         .videoId = file.videoId,
         .filename = file.filename,
         .projectTag = file.tag,
         .sha256 = sha256});
    if (outcome == CSVLogger::LogOutcome::Failed) {
        removeUnlogged(file.libraryFolder, file.filename);
        return outcome;
    }
    if (!file.videoId.isEmpty()) {
        // The index of the library the file went into, even if the user switches meanwhile.
        hashPool().start([path = file.path(), videoId = file.videoId, log = Library::logPathIn(file.libraryFolder),
                          index = PHashIndex::indexPathIn(file.libraryFolder)] {
            ThreadPriority::lowerThisThread(ThreadPriority::Lowering::Last);
            // An id that another page's file already holds ("clip") names no one download: a
            // fingerprint under it would send one download's clips to the other's row.
            if (LoggedIndex::sharesVideoId(log, videoId)) {
                PHashIndex::removeHash(videoId, index);
                return;
            }
            if (const auto hashes = PHashManager::computeHashes(path))
                PHashIndex::saveHash(videoId, *hashes, index);
        });
    }
    if (file.originalSource && file.originalSource->isPopulated()) {
        store.appendEvent(
            file.videoId, file.originalSource->toOriginalSource(QStringLiteral("video_id")));
    }
    return outcome;
}

void waitForFingerprints()
{
    hashPool().waitForDone();
    PHashIndex::waitForSaves();
}

void announce(const Defaults &settings, const QString &title)
{
    DesktopNotices &notices = DesktopNotices::current();
    notices.playSound(QStringLiteral("Glass"));
    AppBus::shared().postDownloadComplete();
    if (notices.applicationIsActive())
        return;
    const QString body = settings.notificationShowTitle() ? title : QString();
    notices.showNotification(QStringLiteral("Download complete"), body);
}

} // namespace DownloadCompletion
