#include "core/records/OriginalSourceStore.h"

#include "core/base/AtomicFile.h"
#include "core/base/FileLock.h"
#include "core/records/Library.h"
#include "core/records/LineAppend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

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

} // namespace

OriginalSourceStore::OriginalSourceStore(const Library &library)
    : m_library(library)
{
    load();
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
    QMutexLocker lock(&m_mutex);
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
    QMutexLocker lock(&m_mutex);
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
    QMutexLocker lock(&m_mutex);
    return m_cache;
}

bool OriginalSourceStore::appendEvent(const QString &key, const OriginalSource &source)
{
    QMutexLocker lock(&m_mutex);
    if (!appendLines(filePath(), encodeEvent(key, nowStamp(), source)))
        return false;
    m_cache.insert(key, source);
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
        m_cache.remove(key);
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
    m_cache.remove(key);
    return true;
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
    loadLocked();
}

void OriginalSourceStore::load()
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
}

void OriginalSourceStore::setClockForTesting(std::function<QDateTime()> clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

void OriginalSourceStore::loadLocked()
{
    const QString path = filePath();
    // A library without a store has no records; keeping the previous library's would show them
    // as this library's orphans.
    if (!QFileInfo::exists(path)) {
        m_cache.clear();
        return;
    }
    const std::optional<QByteArray> contents = readFile(path);
    if (!contents)
        return;

    const QString head = QString::fromUtf8(contents->left(4 * LegacySniffLength)).left(LegacySniffLength);
    if (head.contains(QLatin1String("\"sources\"")) || head.contains(QLatin1String("\"_version\""))) {
        // A record may name "sources" too; only a file that really decodes as the legacy format
        // is migrated, anything else is replayed as events.
        if (migrateFromLegacyLocked(*contents))
            return;
    }

    const QHash<QString, SourceEvent> latest = latestEvents(*contents);
    m_cache.clear();
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        m_cache.insert(it.key(), it->data);
}

bool OriginalSourceStore::migrateFromLegacyLocked(const QByteArray &contents)
{
    const QJsonDocument document = QJsonDocument::fromJson(contents);
    const QJsonValue sourcesValue = document.object().value(QLatin1String("sources"));
    if (!document.isObject() || !sourcesValue.isObject())
        return false;
    const QJsonObject sourcesObject = sourcesValue.toObject();
    QHash<QString, OriginalSource> sources;
    for (auto it = sourcesObject.constBegin(); it != sourcesObject.constEnd(); ++it) {
        if (!it->isObject())
            return false;
        std::optional<OriginalSource> source = OriginalSource::fromJson(it->toObject());
        if (!source)
            return false;
        sources.insert(it.key(), *std::move(source));
    }

    const QString ts = nowStamp();
    QByteArray events;
    for (auto it = sourcesObject.constBegin(); it != sourcesObject.constEnd(); ++it)
        events += encodeEvent(it.key(), ts, sources.value(it.key()));
    // The records hold also when the file cannot be rewritten; the next load migrates again.
    const FileLock fileLock(filePath());
    if (fileLock.acquired())
        AtomicFile::write(filePath(), events);
    m_cache = sources;
    return true;
}

QString OriginalSourceStore::nowStamp() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    return now.toUTC().toString(Qt::ISODate);
}
