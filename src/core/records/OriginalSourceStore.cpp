#include "core/records/OriginalSourceStore.h"

#include "core/base/AtomicFile.h"
#include "core/base/FileLock.h"
#include "core/base/WorkPool.h"
#include "core/records/Library.h"
#include "core/records/LineAppend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QtConcurrent>

namespace {

const QString StoreName = QStringLiteral("Corvantis_origins.json");
const QString ConflictsFolder = QStringLiteral("_conflicts");
const QString FilenameKeyPrefix = QStringLiteral("filename::");
// Legacy stores were one JSON object; its member names show near the top of the file.
const qsizetype LegacySniffLength = 200;

struct SourceEvent
{
    QString key;
    QString ts;
    OriginalSource data;
};

std::optional<SourceEvent> decodeEvent(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue key = object.value(QLatin1String("key"));
    const QJsonValue ts = object.value(QLatin1String("ts"));
    const QJsonValue data = object.value(QLatin1String("data"));
    if (!key.isString() || !ts.isString() || !data.isObject())
        return std::nullopt;
    std::optional<OriginalSource> source = OriginalSource::fromJson(data.toObject());
    if (!source)
        return std::nullopt;
    return SourceEvent{key.toString(), ts.toString(), *std::move(source)};
}

QByteArray encodeEvent(const QString &key, const QString &ts, const OriginalSource &source)
{
    QJsonObject object;
    object.insert(QLatin1String("key"), key);
    object.insert(QLatin1String("ts"), ts);
    object.insert(QLatin1String("data"), source.toJson());
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Appends whole lines and makes them durable, never fused with a line an earlier crash left
// unfinished.
bool appendLines(const QString &path, const QByteArray &lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const FileLock fileLock(path);
    return fileLock.acquired()
        && LineAppend::append(path, lines,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadOther)
        == LineAppend::Outcome::Written;
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The file's non-blank lines, trimmed of blanks and line breaks (a CR before the LF included).
QList<QByteArray> trimmedLines(const QByteArray &contents)
{
    QList<QByteArray> lines;
    for (const QByteArray &piece : contents.split('\n')) {
        const QByteArray line = piece.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// The latest event of each key in `contents`: the later line of the file wins. Time stamps
// cannot decide: two edits share a second, and the clock can go back.
QHash<QString, SourceEvent> latestEvents(const QByteArray &contents)
{
    QHash<QString, SourceEvent> latest;
    for (const QByteArray &line : trimmedLines(contents)) {
        if (std::optional<SourceEvent> event = decodeEvent(line))
            latest.insert(event->key, *std::move(event));
    }
    return latest;
}

bool isConflictCopy(const QString &name)
{
    return name.endsWith(QLatin1String(".json")) && name.contains(QLatin1String("Corvantis_origins"))
        && name != StoreName;
}

// A free name in the archive folder: the copy's own, else with " (2)", " (3)"... before
// ".json". Sync services reuse conflict names, and an archived copy is never overwritten.
QString archiveDestination(const QDir &archive, const QString &name)
{
    QString candidate = archive.filePath(name);
    const QString stem = name.chopped(5);
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = archive.filePath(QStringLiteral("%1 (%2).json").arg(stem).arg(n));
    return candidate;
}

QString stampOf(const std::function<QDateTime()> &clock)
{
    const QDateTime now = clock ? clock() : QDateTime::currentDateTimeUtc();
    return now.toUTC().toString(Qt::ISODate);
}

// The records of a legacy whole-file store (one JSON object), rewritten in place as events when
// the caller holds the file's lock. Nothing when the contents do not decode as that format.
std::optional<QHash<QString, OriginalSource>> migrateFromLegacy(const FileLock &fileLock, const QString &path,
                                                                  const QByteArray &contents,
                                                                  const std::function<QDateTime()> &clock)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    // A save made before the first load migrated the file appended its event after the object.
    QByteArray later;
    if (error.error == QJsonParseError::GarbageAtEnd) {
        document = QJsonDocument::fromJson(contents.left(error.offset));
        later = contents.mid(error.offset);
    }
    const QJsonValue sourcesValue = document.object().value(QLatin1String("sources"));
    if (!document.isObject() || !sourcesValue.isObject())
        return std::nullopt;
    const QJsonObject sourcesObject = sourcesValue.toObject();
    QHash<QString, OriginalSource> sources;
    for (auto it = sourcesObject.constBegin(); it != sourcesObject.constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        std::optional<OriginalSource> source = OriginalSource::fromJson(it->toObject());
        if (!source)
            return std::nullopt;
        sources.insert(it.key(), *std::move(source));
    }

    const QString ts = stampOf(clock);
    QByteArray events;
    for (auto it = sourcesObject.constBegin(); it != sourcesObject.constEnd(); ++it)
        events += encodeEvent(it.key(), ts, sources.value(it.key()));
    for (const QByteArray &line : trimmedLines(later)) {
        if (const std::optional<SourceEvent> event = decodeEvent(line))
            sources.insert(event->key, event->data);
        events += line + '\n';
    }
    // The records hold also when the file cannot be rewritten; the next load migrates again.
    if (fileLock.acquired())
        AtomicFile::write(path, events);
    return sources;
}

struct Replay
{
    // Nothing: the file is there but could not be read, and the records stay as they were.
    std::optional<QHash<QString, OriginalSource>> records;
    // How many of this process's changes the read file holds.
    quint64 written = 0;
};

// The store file at `path` replayed. Only the read (and the migration of a legacy file) holds
// the file's lock, which every change of the file takes too: the count of changes taken under it
// tells exactly which of them the read saw. The replay, the long part, leaves the file free.
Replay replayStore(const QString &path, const std::function<QDateTime()> &clock, const std::atomic<quint64> &written)
{
    Replay replay;
    QByteArray contents;
    {
        const FileLock fileLock(path);
        replay.written = written.load();
        // A library without a store has no records; keeping the previous library's would show
        // them as this library's orphans.
        if (!QFileInfo::exists(path)) {
            replay.records.emplace();
            return replay;
        }
        std::optional<QByteArray> read = readFile(path);
        if (!read) {
            replay.written = 0;
            return replay;
        }
        contents = *std::move(read);
        const QString head = QString::fromUtf8(contents.left(4 * LegacySniffLength)).left(LegacySniffLength);
        if (head.contains(QLatin1String("\"sources\"")) || head.contains(QLatin1String("\"_version\""))) {
            // A record may name "sources" too; only a file that really decodes as the legacy
            // format is migrated, anything else is replayed as events.
            replay.records = migrateFromLegacy(fileLock, path, contents, clock);
            if (replay.records)
                return replay;
        }
    }
    const QHash<QString, SourceEvent> latest = latestEvents(contents);
    QHash<QString, OriginalSource> records;
    records.reserve(latest.size());
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        records.insert(it.key(), it->data);
    replay.records = std::move(records);
    return replay;
}

} // namespace

OriginalSourceStore::OriginalSourceStore(const Library &library)
    : m_library(library)
{
    loadInBackground();
}

OriginalSourceStore::~OriginalSourceStore()
{
    QList<QFuture<void>> loads;
    {
        QMutexLocker lock(&m_mutex);
        ++m_generation; // a load not begun yet takes nothing in
        loads = m_loads;
    }
    for (QFuture<void> &load : loads)
        load.waitForFinished();
}

QString OriginalSourceStore::filePath() const
{
    return filePathIn(m_library.folder());
}

QString OriginalSourceStore::filePathIn(const QString &libraryFolder)
{
    return Library::dataFolderOf(libraryFolder) + QLatin1Char('/') + StoreName;
}

std::optional<OriginalSource> OriginalSourceStore::lookup(const std::optional<QString> &videoId,
                                                          const std::optional<QString> &filename) const
{
    const std::unique_lock lock = lockLoaded();
    if (videoId) {
        if (std::optional<OriginalSource> found = findLocked(*videoId))
            return found;
    }
    if (filename)
        return findFilenameLocked(*filename);
    return std::nullopt;
}

std::optional<OriginalSource> OriginalSourceStore::lookupFilename(const QString &filename) const
{
    const std::unique_lock lock = lockLoaded();
    return findFilenameLocked(filename);
}

std::optional<OriginalSource> OriginalSourceStore::findLocked(const QString &key) const
{
    const auto found = m_cache.constFind(key);
    if (found == m_cache.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<OriginalSource> OriginalSourceStore::findFilenameLocked(const QString &filename) const
{
    if (std::optional<OriginalSource> found = findLocked(FilenameKeyPrefix + filename))
        return found;
    return findLocked(filename);
}

QHash<QString, OriginalSource> OriginalSourceStore::cache() const
{
    const std::unique_lock lock = lockLoaded();
    return m_cache;
}

quint64 OriginalSourceStore::recordsVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_recordsVersion;
}

bool OriginalSourceStore::appendEvent(const QString &key, const OriginalSource &source)
{
    QMutexLocker lock(&m_mutex);
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Held across the append and its count, so that a load's read is wholly before or after both.
    const FileLock fileLock(path);
    if (!fileLock.acquired() || !appendLines(path, encodeEvent(key, nowStamp(), source)))
        return false;
    noteChangeLocked(key, source);
    return true;
}

bool OriginalSourceStore::deleteKey(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const QString path = filePath();
    const FileLock fileLock(path);
    if (!fileLock.acquired())
        return false;
    const std::optional<QByteArray> contents = readFile(path);
    if (!contents) {
        // No file (or none readable): nothing on disk holds the key.
        noteChangeLocked(key, std::nullopt);
        return !QFileInfo::exists(path);
    }
    // Only the key's own events go: a line this version cannot read (a newer version's, one
    // another program damaged) is kept as it stands.
    QByteArray kept;
    for (const QByteArray &line : trimmedLines(*contents)) {
        const std::optional<SourceEvent> event = decodeEvent(line);
        if (!event || event->key != key)
            kept += line + '\n';
    }
    if (!AtomicFile::write(path, kept))
        return false;
    noteChangeLocked(key, std::nullopt);
    return true;
}

void OriginalSourceStore::noteChangeLocked(const QString &key, const std::optional<OriginalSource> &source)
{
    const quint64 written = ++m_written;
    if (!m_loaded) {
        m_changes.append({written, key, source});
        return;
    }
    if (source)
        m_cache.insert(key, *source);
    else
        m_cache.remove(key);
    ++m_recordsVersion;
}

void OriginalSourceStore::mergeConflictCopies(const QString &libraryFolder)
{
    QMutexLocker lock(&m_mutex);
    const QDir dataFolder(libraryFolder + QStringLiteral("/_library"));
    if (!dataFolder.exists())
        return;
    QStringList copies = dataFolder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    copies.removeIf([](const QString &name) { return !isConflictCopy(name); });
    if (copies.isEmpty())
        return;

    const QString target = dataFolder.filePath(StoreName);
    const FileLock fileLock(target);
    if (!fileLock.acquired())
        return;
    const QDir archive(dataFolder.filePath(ConflictsFolder));
    // The later line wins, so a copy's event goes after the store's only when it is the newer
    // edit of its key: an older one appended would undo the store's own.
    QHash<QString, SourceEvent> latest = latestEvents(readFile(target).value_or(QByteArray()));
    for (const QString &name : copies) {
        const QString copyPath = dataFolder.filePath(name);
        const std::optional<QByteArray> contents = readFile(copyPath);
        if (!contents)
            continue;
        QByteArray events;
        QHash<QString, SourceEvent> taken;
        for (const QByteArray &line : trimmedLines(*contents)) {
            std::optional<SourceEvent> event = decodeEvent(line);
            if (!event) {
                if (line.startsWith('{'))
                    events += line + '\n'; // a newer version's event, kept for it
                continue;
            }
            const auto held = latest.constFind(event->key);
            if (held != latest.cend() && event->ts <= held->ts)
                continue;
            events += line + '\n';
            taken.insert(event->key, *std::move(event));
        }
        // A copy whose events could not be written stays where it is for the next merge.
        if (!events.isEmpty() && !appendLines(target, events))
            continue;
        latest.insert(taken);
        QDir().mkpath(archive.path());
        QFile::rename(copyPath, archiveDestination(archive, name));
    }
    startLoadLocked();
}


void OriginalSourceStore::loadInBackground()
{
    QMutexLocker lock(&m_mutex);
    startLoadLocked();
}

void OriginalSourceStore::load()
{
    loadInBackground();
    lockLoaded();
}

bool OriginalSourceStore::isLoaded() const
{
    QMutexLocker lock(&m_mutex);
    return m_loaded;
}

QFuture<void> OriginalSourceStore::whenLoaded() const
{
    return m_whenLoaded.future();
}

void OriginalSourceStore::setClockForTesting(std::function<QDateTime()> clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

void OriginalSourceStore::setLoadPauseForTesting(std::function<void()> pause)
{
    QMutexLocker lock(&m_mutex);
    m_loadPause = std::move(pause);
}

void OriginalSourceStore::startLoadLocked()
{
    const quint64 generation = ++m_generation;
    if (m_loaded) {
        m_loaded = false;
        m_whenLoaded.close();
    }
    m_loads.removeIf([](const QFuture<void> &load) { return load.isFinished(); });
    // The folder as it is now: a later change of folder asks for a load of its own.
    m_loading = WorkPool::run([this, generation, path = filePath(), clock = m_clock] {
        runLoad(generation, path, clock);
    });
    m_loads.append(m_loading);
}

std::unique_lock<QMutex> OriginalSourceStore::lockLoaded() const
{
    std::unique_lock lock(m_mutex);
    while (!m_loaded) {
        QFuture<void> loading = m_loading;
        lock.unlock();
        // Runs the load on this thread when no worker has taken it yet, else waits for the
        // worker: either way the answer is the one the finished load gives.
        loading.waitForFinished();
        lock.lock();
    }
    return lock;
}

void OriginalSourceStore::runLoad(quint64 generation, const QString &path, const std::function<QDateTime()> &clock)
{
    std::function<void()> pause;
    {
        QMutexLocker lock(&m_mutex);
        if (generation != m_generation)
            return;
        pause = m_loadPause;
    }
    Replay replay = replayStore(path, clock, m_written);
    if (pause)
        pause();

    QMutexLocker lock(&m_mutex);
    if (generation != m_generation)
        return; // a later load reads the file again, these changes included
    if (replay.records)
        m_cache = *std::move(replay.records);
    for (const Change &change : std::as_const(m_changes)) {
        if (change.written <= replay.written)
            continue; // the read file holds it already
        if (change.source)
            m_cache.insert(change.key, *change.source);
        else
            m_cache.remove(change.key);
    }
    m_changes.clear();
    ++m_recordsVersion;
    m_loaded = true;
    m_whenLoaded.open();
}

QString OriginalSourceStore::nowStamp() const
{
    return stampOf(m_clock);
}
