/*
 * Works out where the current library lies, stores a switch of it, and passes reads and look-ups
 * on to the entries cache. Paths are derived from the settings at each call, so a stored folder
 * shows in the next one. Writers on any thread reach the cache through queued calls, and its
 * signals are relayed as the library's own.
 */
#include "core/records/Library.h"

#include "core/base/Defaults.h"
#include "core/records/OriginalSourceStore.h"

#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

Library::Library(Defaults &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    connect(&m_entries, &LibraryEntries::changed, this, &Library::entriesChanged);
    connect(&m_entries, &LibraryEntries::newestRead, this, &Library::newestEntriesRead);
    connect(&m_entries, &LibraryEntries::unindexedRead, this, &Library::unindexedEntriesRead);
}

// Defined here because deleting the store needs its whole type, which the header only
// forward-declares.
Library::~Library() = default;

QString Library::folder() const
{
    const QString chosen = chosenFolder();
    return chosen.isEmpty() ? defaultFolder() : chosen;
}

QString Library::chosenFolder() const
{
    return m_settings.downloadFolderPath();
}

QString Library::dataFolder() const
{
    return dataFolderOf(folder());
}

QString Library::dataFolderOf(const QString &libraryFolder)
{
    return libraryFolder + u'/' + dataFolderName;
}

QString Library::logPath() const
{
    return logPathIn(folder());
}

QString Library::logPathIn(const QString &libraryFolder)
{
    return dataFolderOf(libraryFolder) + QStringLiteral("/Corvantis_downloads.csv");
}

QString Library::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Corvantis");
}

bool Library::canWriteIn(const QString &folder)
{
    QFileInfo existing(QFileInfo(folder).absoluteFilePath());
    // Climbs to the nearest existing parent: for /a/b/c with only /a present, the probe goes into
    // /a. The root check ends a climb that could go no higher.
    while (!existing.exists() && !existing.isRoot())
        existing.setFile(existing.absolutePath());
    if (!existing.isDir())
        return false;
    QTemporaryFile probe(existing.absoluteFilePath() + QStringLiteral("/.corvantis-write-check-XXXXXX"));
    return probe.open();
}

void Library::storeFolder(const QString &folder)
{
    QMutexLocker guard(&m_log.lock());
    // Back to the default removes the choice, so nothing reads as a folder of its own.
    if (folder.isEmpty())
        m_settings.remove(Defaults::Key::DownloadFolderPath);
    else
        m_settings.setDownloadFolderPath(folder);
}

void Library::setMoving(bool moving)
{
    if (m_moving == moving)
        return;
    m_moving = moving;
    Q_EMIT movingChanged(moving);
}

void Library::setFolder(const QString &folder)
{
    // Stored first, so folder() names the new library when the listeners run. The old entries are
    // forgotten before they hear of it; forget() emits nothing, hence entriesChanged here. The
    // reload's new generation discards a read still under way.
    storeFolder(folder);
    originalSources().loadInBackground();
    m_entries.forget();
    Q_EMIT folderChanged(this->folder());
    Q_EMIT entriesChanged();
    m_entries.reload();
}

void Library::noteLogChanged()
{
    // Queued even on the library's own thread, so no slot runs inside the writer's call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Q_EMIT logChanged();
            m_entries.reloadSoon();
        },
        Qt::QueuedConnection);
}

void Library::noteRowAppended(const LoggedRow &row)
{
    QMetaObject::invokeMethod(
        this,
        [this, row] { m_entries.addAppended(row); },
        Qt::QueuedConnection);
}

OriginalSourceStore &Library::originalSources()
{
    // Made on first use: the store starts reading its file on a worker as it is made.
    static QMutex creation;
    // Keeps two first callers from each making a store. The mutex is not recursive: the store's
    // constructor must not call back here.
    QMutexLocker guard(&creation);
    if (!m_sources)
        m_sources = std::make_unique<OriginalSourceStore>(*this);
    return *m_sources;
}

QFuture<void> Library::whenEntriesReady()
{
    return m_entries.whenReady();
}

std::shared_ptr<LoggedFiles> Library::loggedFiles() const
{
    return m_entries.loggedFiles();
}

std::optional<HistoryEntry> Library::entryForURL(const QString &url) const
{
    return m_entries.entryForURL(url);
}

std::optional<HistoryEntry> Library::entryForVideoId(const QString &videoId) const
{
    return m_entries.entryForVideoId(videoId);
}

void Library::reloadEntries()
{
    m_entries.reload();
}

std::optional<qsizetype> Library::addedSince(quint64 version) const
{
    // Reaches one change back: if version 7 grew from 6, 7 gives 0, 6 the rows added, 5 nullopt.
    return m_entries.addedSince(version);
}
