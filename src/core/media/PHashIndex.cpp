// The index file, its entries and the save queue.
#include "core/media/PHashIndex.h"

#include "core/media/PHashIndexFile.h"

#include "core/base/AtomicFile.h"
#include "core/records/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThreadPool>

#include <cmath>
#include <functional>

namespace PHashIndex {

namespace {

constexpr qsizetype kHashDigits = 16;

// The save queue: one worker thread, so stores run one after another in the order they came.
// Never destroyed: a fingerprint still being computed when the application ends may store after
// every static object is gone. When the application object goes, the queue finishes what it holds
// and stores after that run on their caller's thread. So do stores while no application object
// exists: a queue first used once the application object's end has begun would never be waited
// for, and the process would end in the middle of its write, with the write lock held.
class SaveQueue
{
public:
    static SaveQueue &shared()
    {
        static SaveQueue *const queue = new SaveQueue;
        return *queue;
    }

    void enqueue(std::function<void()> job)
    {
        {
            QMutexLocker guard(&m_mutex);
            if (!m_closed && QCoreApplication::instance()) {
                m_pool.start(std::move(job));
                return;
            }
        }
        job();
    }

    void wait() { m_pool.waitForDone(); }

private:
    SaveQueue()
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setThreadPriority(QThread::LowPriority);
        m_pool.setObjectName(QStringLiteral("com.Corvantis.phash"));
        qAddPostRoutine([] { shared().close(); });
    }

    void close()
    {
        {
            QMutexLocker guard(&m_mutex);
            m_closed = true;
        }
        m_pool.waitForDone();
    }

    QMutex m_mutex;
    bool m_closed = false;
    QThreadPool m_pool;
};

bool isWholeNumber(QStringView text)
{
    const QStringView digits = text.startsWith(u'-') || text.startsWith(u'+') ? text.mid(1) : text;
    return !digits.isEmpty()
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<quint64> readHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const int digit = u >= u'0' && u <= u'9' ? u - u'0'
            : u >= u'a' && u <= u'f'             ? u - u'a' + 10
            : u >= u'A' && u <= u'F'             ? u - u'A' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | quint64(digit);
    }
    return value;
}

} // namespace

namespace detail {

QMutex &writeLock()
{
    static QMutex lock;
    return lock;
}

std::optional<Index> parseIndex(QByteArrayView json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Index index;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        index.insert(index.cend(), it.key(), it.value().toString());
    }
    return index;
}

QByteArray formatIndex(const Index &index)
{
    QJsonObject object;
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Index> readIndexFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseIndex(file.readAll());
}

bool writeIndexFile(const QString &path, const Index &index)
{
    return AtomicFile::write(path, formatIndex(index));
}

} // namespace detail

QString indexPathIn(const QString &libraryFolder)
{
    return QDir(Library::dataFolderOf(libraryFolder)).filePath(indexFileName);
}

QString indexPath(const Library &library)
{
    return QDir(library.dataFolder()).filePath(indexFileName);
}

Index loadIndex(const QString &path)
{
    return detail::readIndexFile(path).value_or(Index());
}

void saveHash(const QString &videoId, const PHashData &hashes, const QString &indexPath)
{
    SaveQueue::shared().enqueue([videoId, entry = serialize(hashes), indexPath] {
        QMutexLocker guard(&detail::writeLock());
        Index index = loadIndex(indexPath);
        index.insert(versionKey, currentVersion);
        index.insert(videoId, entry);
        detail::writeIndexFile(indexPath, index);
    });
}

void removeHash(const QString &videoId, const QString &indexPath)
{
    SaveQueue::shared().enqueue([videoId, indexPath] {
        QMutexLocker guard(&detail::writeLock());
        Index index = loadIndex(indexPath);
        if (index.remove(videoId) > 0)
            detail::writeIndexFile(indexPath, index);
    });
}

void waitForSaves()
{
    SaveQueue::shared().wait();
}

QString serialize(const PHashData &hashes)
{
    QString entry;
    entry.reserve(8 + 1 + hashes.hashes.size() * kHashDigits);
    if (hashes.duration && std::isfinite(*hashes.duration))
        entry += QString::number(static_cast<qint64>(std::trunc(*hashes.duration * 1000)));
    else
        entry += QLatin1String("-1");
    entry += u'|';
    for (const quint64 hash : hashes.hashes)
        entry += QStringLiteral("%1").arg(hash, kHashDigits, 16, QLatin1Char('0'));
    return entry;
}

PHashData parseEntry(QStringView entry)
{
    // The first bar that ends a non-empty piece splits the entry once; bars before it lead empty
    // pieces, which do not count, and everything after it is the second piece.
    QStringView head;
    QStringView tail;
    qsizetype start = 0;
    for (qsizetype i = 0; i < entry.size(); ++i) {
        if (entry.at(i) != u'|')
            continue;
        if (i > start) {
            head = entry.mid(start, i - start);
            tail = entry.mid(i + 1);
            break;
        }
        start = i + 1;
    }
    PHashData parsed;
    if (head.isEmpty() || tail.isEmpty())
        return parsed;
    if (isWholeNumber(head)) {
        bool ok = false;
        const qint64 milliseconds = head.toLongLong(&ok);
        if (ok && milliseconds >= 0)
            parsed.duration = milliseconds / 1000.0;
    }
    for (qsizetype at = 0; at < tail.size(); at += kHashDigits) {
        if (const auto hash = readHex(tail.mid(at, kHashDigits)))
            parsed.hashes.append(*hash);
    }
    return parsed;
}

} // namespace PHashIndex
