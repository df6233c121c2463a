#include "core/records/MasterMend.h"

#include "core/base/AtomicFile.h"
#include "core/base/FileLock.h"
#include "core/records/CSVLogIO.h"
#include "core/records/CSVLogScan.h"
#include "core/records/CSVLogger.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MasterMend {

namespace {

constexpr qsizetype kBlockBytes = 1024 * 1024;
// Missing rows go to the master log in parts of about this size, so a master log that lost
// everything is mended without holding the library log's text.
constexpr qsizetype kFlushBytes = 4 * 1024 * 1024;
// Checkpoints of the libraries used most lately; an older one costs one full mend.
constexpr int kKeptCheckpoints = 16;
constexpr quint64 kSeedHigh = 0x9E3779B97F4A7C15ULL;
constexpr quint64 kSeedLow = 0xC2B2AE3D27D4EB4FULL;

// An open file, closed with the object.
class OpenFile
{
public:
    explicit OpenFile(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Which file it is: a rewrite renames a new file over the path.
    std::pair<dev_t, ino_t> identity() const
    {
        struct stat status {};
        if (m_fd < 0 || ::fstat(m_fd, &status) != 0)
            return {};
        return {status.st_dev, status.st_ino};
    }

private:
    int m_fd;
};

bool readAt(int fd, qint64 offset, char *into, qsizetype size)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, size_t(size), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= got;
        offset += got;
    }
    return true;
}

qint64 sizeOf(int fd)
{
    struct stat status {};
    return fd >= 0 && ::fstat(fd, &status) == 0 ? qint64(status.st_size) : -1;
}

// How far a mend read a log: the offset past the last line it took, and that line's bytes (its
// line feed included, when it had one).
struct Mark
{
    qint64 end = 0;
    QByteArray last;

    // Whether the open file still holds the line at the same place: it was only appended to since.
    bool stillIn(int fd) const
    {
        if (end == 0)
            return last.isEmpty();
        if (last.isEmpty() || last.size() > end || sizeOf(fd) < end)
            return false;
        QByteArray bytes(last.size(), Qt::Uninitialized);
        return readAt(fd, end - last.size(), bytes.data(), bytes.size()) && bytes == last;
    }
};

// Hands `take` each row of the open file that starts at or after `from` (a line's start), as it
// stands without its line feed. From the file's start its header is passed over; a last line that
// does not count is never handed on (CSVLogger's rules, as every reader's). Returns how far it
// read, or none on a read error.
std::optional<Mark> forEachRow(int fd, qint64 from, const std::function<void(QByteArrayView line)> &take)
{
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    qsizetype held = 0;
    qint64 blockAt = from; // the file offset of the block's first byte
    qint64 readFrom = from;
    bool headerOpen = from == 0;
    qint64 lastStart = -1;
    Mark mark{from, {}};
    const auto hand = [&](QByteArrayView line, qint64 start, qint64 end, bool feed) {
        if (headerOpen && !line.trimmed().isEmpty()) {
            headerOpen = false;
            if (CSVLogger::isHeaderLine(line)) {
                lastStart = start;
                mark.end = end;
                return;
            }
        }
        if (!feed && !CSVLogger::lastLineCounts(line, false, LogColumns::ofDescriptor(fd)))
            return;
        if (!line.trimmed().isEmpty())
            take(line);
        lastStart = start;
        mark.end = end;
    };
    for (;;) {
        if (held == block.size())
            block.resize(block.size() * 2); // a line longer than the block
        ssize_t got = 0;
        do {
            got = ::pread(fd, block.data() + held, size_t(block.size() - held), off_t(readFrom));
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return std::nullopt;
        readFrom += got;
        const qsizetype filled = held + got;
        const char *const data = block.constData();
        qsizetype start = 0;
        qsizetype searchFrom = held;
        while (const void *found = std::memchr(data + searchFrom, '\n', size_t(filled - searchFrom))) {
            const qsizetype feed = static_cast<const char *>(found) - data;
            hand(QByteArrayView(data + start, feed - start), blockAt + start, blockAt + feed + 1, true);
            start = searchFrom = feed + 1;
        }
        if (got == 0) {
            if (start < filled)
                hand(QByteArrayView(data + start, filled - start), blockAt + start, blockAt + filled, false);
            break;
        }
        held = filled - start;
        blockAt += start;
        std::memmove(block.data(), data + start, size_t(held));
    }
    if (lastStart >= 0) {
        mark.last = QByteArray(mark.end - lastStart, Qt::Uninitialized);
        if (!readAt(fd, lastStart, mark.last.data(), mark.last.size()))
            return std::nullopt;
    }
    return mark;
}

// Turns rows into keys, keeping its buffers from row to row.
class KeyMaker
{
public:
    // The rows that follow are those of the open file `fd`, read by its header's columns.
    KeyMaker &in(int fd)
    {
        m_reader.useColumns(LogColumns::ofDescriptor(fd));
        return *this;
    }

    Key of(QByteArrayView raw)
    {
        // Bytes that are not UTF-8 read as replacement characters, as every reader reads them.
        QByteArrayView line = raw.trimmed();
        if (!line.isValidUtf8()) {
            m_repaired = QString::fromUtf8(line).trimmed().toUtf8();
            line = m_repaired;
        }
        m_reader.parse(line, m_fields);
        const qsizetype idAt = CSVLogger::columnIndex(CSVLogger::Column::VideoId);
        const qsizetype nameAt = CSVLogger::columnIndex(CSVLogger::Column::Filename);
        const QString id = m_fields.value(idAt).trimmed();
        const QString text = id.isEmpty()
            ? u'\n' + QString::fromUtf8(line)
            : id + u'\n' + CSVLogger::unguardFilename(m_fields.value(nameAt).trimmed());
        return {quint64(qHash(QStringView(text), size_t(kSeedHigh))), quint64(qHash(QStringView(text), size_t(kSeedLow)))};
    }

private:
    CSVLogger::detail::RowReader m_reader;
    QStringList m_fields;
    QByteArray m_repaired;
};

// --- Checkpoints --------------------------------------------------------------------------------

struct Checkpoint
{
    Mark log;
    Mark master;
};

QJsonObject markJson(const Mark &mark)
{
    return {{QStringLiteral("end"), QString::number(mark.end)},
            {QStringLiteral("last"), QString::fromLatin1(mark.last.toBase64())}};
}

Mark markFrom(const QJsonObject &object)
{
    return {object.value(QStringLiteral("end")).toString().toLongLong(),
            QByteArray::fromBase64(object.value(QStringLiteral("last")).toString().toLatin1())};
}

QJsonObject readCheckpoints(const QString &masterPath)
{
    QFile file(checkpointPath(masterPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::optional<Checkpoint> loadCheckpoint(const QString &masterPath, const QString &logPath)
{
    const QJsonObject entry = readCheckpoints(masterPath).value(logPath).toObject();
    if (entry.isEmpty())
        return std::nullopt;
    return Checkpoint{markFrom(entry.value(QStringLiteral("log")).toObject()),
                      markFrom(entry.value(QStringLiteral("master")).toObject())};
}

void saveCheckpoint(const QString &masterPath, const QString &logPath, const Checkpoint &checkpoint)
{
    QJsonObject all = readCheckpoints(masterPath);
    all.remove(logPath);
    // The least lately mended go first.
    while (all.size() >= kKeptCheckpoints) {
        auto oldest = all.begin();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it->toObject().value(QStringLiteral("at")).toString() < oldest->toObject().value(QStringLiteral("at")).toString())
                oldest = it;
        }
        all.erase(oldest);
    }
    all.insert(logPath, QJsonObject{{QStringLiteral("log"), markJson(checkpoint.log)},
                                    {QStringLiteral("master"), markJson(checkpoint.master)},
                                    {QStringLiteral("at"), CSVLogger::detail::storedNow()}});
    AtomicFile::write(checkpointPath(masterPath), QJsonDocument(all).toJson(QJsonDocument::Compact),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// --- Appending what the master log lacks -----------------------------------------------------------

// Rows bound for the master log, and what is known of the master log meanwhile.
class MasterAppender
{
public:
    // `columns`: the library log's, whose rows it copies.
    MasterAppender(const QString &masterPath, LogColumns columns, QRecursiveMutex &lock, std::pair<dev_t, ino_t> scanned,
                   Mark readTo)
        : m_path(masterPath), m_columns(std::move(columns)), m_lock(lock), m_identity(scanned), m_mark(std::move(readTo))
    {
    }

    void add(QByteArrayView line, const Key &key)
    {
        if (m_lines.isEmpty())
            m_lines.reserve(kFlushBytes + line.size() + 1);
        m_lines += line;
        m_lines += '\n';
        m_keys.push_back(key);
        if (m_lines.size() >= kFlushBytes)
            flush();
    }

    // Appends the rows added so far, but those that reached the master log since it was read
    // (an append of this process, or of a copy). Under the log's lock, which is held no longer.
    void flush()
    {
        if (m_keys.empty() || m_failed)
            return;
        QMutexLocker guard(&m_lock);
        const CSVLogger::detail::LogFileLock fileLock(m_path);
        if (!fileLock.acquired()) {
            m_failed = true;
            return;
        }
        const OpenFile master(m_path);
        // The master log as read, then appended to; or a new file (a rewrite, or a first one).
        const bool same = master.isOpen() && master.identity() == m_identity && m_mark.stillIn(master.fd());
        std::vector<Key> arrived;
        if (master.isOpen()) {
            KeyMaker keys;
            keys.in(master.fd());
            forEachRow(master.fd(), same ? m_mark.end : 0, [&](QByteArrayView line) { arrived.push_back(keys.of(line)); });
            std::sort(arrived.begin(), arrived.end());
        }
        // Most often none arrived, and the rows go as they were gathered: no copy of them.
        QByteArray rows;
        if (arrived.empty()) {
            rows = std::exchange(m_lines, {});
            m_added += int(m_keys.size());
        } else {
            qsizetype from = 0;
            for (const Key &key : m_keys) {
                const qsizetype end = m_lines.indexOf('\n', from) + 1;
                if (!std::binary_search(arrived.begin(), arrived.end(), key)) {
                    rows.append(m_lines.constData() + from, end - from);
                    ++m_added;
                }
                from = end;
            }
            m_lines.clear();
        }
        m_keys.clear();
        if (!rows.isEmpty()
            && CSVLogger::detail::appendRows(m_path, rows, CSVLogger::detail::masterLogMode, m_columns)
                != CSVLogger::detail::AppendOutcome::Written) {
            m_failed = true;
            return;
        }
        // How far the master log now reaches, for the next part and the checkpoint.
        const OpenFile appended(m_path);
        m_identity = appended.identity();
        if (const auto mark = forEachRow(appended.fd(), same ? m_mark.end : 0, [](QByteArrayView) {}))
            m_mark = *mark;
    }

    bool failed() const { return m_failed; }
    int added() const { return m_added; }
    const Mark &mark() const { return m_mark; }

private:
    QString m_path;
    LogColumns m_columns;
    QRecursiveMutex &m_lock;
    std::pair<dev_t, ino_t> m_identity;
    Mark m_mark;
    QByteArray m_lines;
    std::vector<Key> m_keys;
    int m_added = 0;
    bool m_failed = false;
};

// A row of the library log that a full mend set aside: its first half of a key was met before.
struct SetAside
{
    qint64 row; // its place among the log's rows
    Key key;
    QByteArray line;
};

// Sends to the master log the rows set aside whose whole key no row before them held (two keys
// that only share a half, as rare as a 64-bit collision: they go after the rest); those of a
// row the library log held before are not sent again. Reads the log's first `lastRow` + 1 rows
// once more. False on a read error.
bool settle(int fd, qint64 lastRow, const std::vector<SetAside> &aside, MasterAppender &appender)
{
    std::vector<Key> wanted;
    for (const SetAside &one : aside)
        wanted.push_back(one.key);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // The first row that holds each key.
    std::vector<qint64> first(wanted.size(), -1);
    KeyMaker keys;
    keys.in(fd);
    qint64 row = -1;
    const bool read = forEachRow(fd, 0, [&](QByteArrayView line) {
        if (++row > lastRow)
            return;
        const Key key = keys.of(line);
        const auto at = std::lower_bound(wanted.begin(), wanted.end(), key);
        if (at != wanted.end() && *at == key && first[size_t(at - wanted.begin())] < 0)
            first[size_t(at - wanted.begin())] = row;
    }).has_value();
    if (!read)
        return false;
    for (const SetAside &one : aside) {
        const auto at = std::lower_bound(wanted.begin(), wanted.end(), one.key);
        if (first[size_t(at - wanted.begin())] == one.row)
            appender.add(one.line, one.key);
    }
    return true;
}

} // namespace

Key keyOf(QByteArrayView line)
{
    return KeyMaker().of(line);
}

QString checkpointPath(const QString &masterPath)
{
    return QFileInfo(masterPath).absolutePath() + QStringLiteral("/master_log_mend.json");
}

int mend(const QString &logPath, const QString &masterPath, QRecursiveMutex &lock, bool full)
{
    if (!QFileInfo(QFileInfo(masterPath).absolutePath()).isDir())
        return 0;
    const OpenFile log(logPath);
    if (!log.isOpen())
        return 0;
    const OpenFile master(masterPath);
    const std::optional<Checkpoint> saved = full ? std::nullopt : loadCheckpoint(masterPath, logPath);
    const bool incremental = saved && master.isOpen() && saved->log.stillIn(log.fd()) && saved->master.stillIn(master.fd());
    KeyMaker keys;

    if (incremental) {
        // Only the rows appended since the last mend, and the master log's rows appended since.
        QList<QByteArray> lines;
        std::vector<Key> wanted;
        keys.in(log.fd());
        const auto logMark = forEachRow(log.fd(), saved->log.end, [&](QByteArrayView line) {
            lines.append(line.toByteArray());
            wanted.push_back(keys.of(line));
        });
        if (!logMark)
            return 0;
        if (lines.isEmpty()) {
            if (logMark->end != saved->log.end)
                saveCheckpoint(masterPath, logPath, {*logMark, saved->master});
            return 0;
        }
        std::vector<Key> sorted = wanted;
        std::sort(sorted.begin(), sorted.end());
        std::vector<char> found(sorted.size(), 0);
        qsizetype missing = qsizetype(sorted.size());
        const auto mark = [&](QByteArrayView line) {
            const Key key = keys.of(line);
            for (auto it = std::lower_bound(sorted.begin(), sorted.end(), key); it != sorted.end() && *it == key; ++it) {
                if (!found[size_t(it - sorted.begin())]) {
                    found[size_t(it - sorted.begin())] = 1;
                    --missing;
                }
            }
        };
        keys.in(master.fd());
        const auto masterMark = forEachRow(master.fd(), saved->master.end, mark);
        if (!masterMark)
            return -1;
        // A row the master log lacks since the last mend may be held further up (another
        // library's row of the same file): only then is the rest of it read.
        if (missing > 0 && !forEachRow(master.fd(), 0, mark))
            return -1;
        MasterAppender appender(masterPath, LogColumns::ofDescriptor(log.fd()), lock, master.identity(), *masterMark);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), wanted.at(size_t(i)));
            char &held = found[size_t(at - sorted.begin())];
            if (held)
                continue;
            held = 1;
            appender.add(lines.at(i), wanted.at(size_t(i)));
        }
        appender.flush();
        if (appender.failed())
            return -1;
        saveCheckpoint(masterPath, logPath, {*logMark, appender.mark()});
        return appender.added();
    }

    // In full: the master log's keys, then the library log against them, both streamed.
    std::vector<Key> held;
    Mark masterMark;
    if (master.isOpen()) {
        keys.in(master.fd());
        const auto read = forEachRow(master.fd(), 0, [&](QByteArrayView line) { held.push_back(keys.of(line)); });
        if (!read)
            return -1; // no file that can be read (a folder in the way): nothing is known of it
        masterMark = *read;
        std::sort(held.begin(), held.end());
        held.erase(std::unique(held.begin(), held.end()), held.end());
        held.shrink_to_fit();
    }
    MasterAppender appender(masterPath, LogColumns::ofDescriptor(log.fd()), lock, master.identity(), masterMark);
    // The rows sent to the master log, by their keys' first halves: few but for a lost master
    // log, or a first mend of a long log, where a table of whole keys was the launch's largest. A
    // row whose half was sent already is set aside (a row the library log holds twice, or two
    // keys that share a half), and settled by its whole key once the rest is sent.
    QSet<quint64> added;
    std::vector<SetAside> aside;
    qint64 row = -1;
    keys.in(log.fd());
    const auto logMark = forEachRow(log.fd(), 0, [&](QByteArrayView line) {
        ++row;
        const Key key = keys.of(line);
        if (std::binary_search(held.begin(), held.end(), key))
            return;
        if (added.contains(key.high)) {
            aside.push_back({row, key, line.toByteArray()});
            return;
        }
        added.insert(key.high);
        appender.add(line, key);
    });
    added = {};
    // A library log that could not be read to its end: what was read is sent, and nothing is
    // checkpointed, so the next mend compares in full again.
    const bool read = logMark && (aside.empty() || settle(log.fd(), row, aside, appender));
    appender.flush();
    if (appender.failed())
        return -1;
    if (read)
        saveCheckpoint(masterPath, logPath, {*logMark, appender.mark()});
    return appender.added();
}

} // namespace MasterMend
