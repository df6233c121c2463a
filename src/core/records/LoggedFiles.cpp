#include "core/records/LoggedFiles.h"

#include "core/base/ByteRuns.h"
#include "core/base/OwnThreads.h"
#include "core/base/WordHash.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>

#include <sys/stat.h>

namespace {

constexpr int kMaxSortThreads = 4;

// Sorts as std::sort does, and in place (ByteRuns), the runs of each top byte side by side.
void sortKeys(std::vector<size_t> &keys)
{
    constexpr size_t kSortedWholeBelow = 65536;
    if (keys.size() < kSortedWholeBelow) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    constexpr int kTop = int(sizeof(size_t)) * CHAR_BIT - 8;
    const auto byteAt = [](size_t key, int shift) { return (key >> shift) & 0xff; };
    const ByteRuns::Ends end = ByteRuns::partition(keys.data(), keys.size(), [&byteAt](size_t key) { return byteAt(key, kTop); });
    // The runs are sorted side by side, on this thread and a few of their own: one after another
    // they were the longest step left of a whole read, on the one thread that ends it. Not on the
    // program's workers: a read runs on one of them while the others may all be busy, and a sort
    // that waited for one of them to be free waited for itself.
    std::atomic<size_t> nextRun{0};
    const auto sortRuns = [&keys, &end, &nextRun, &byteAt] {
        for (size_t r = nextRun++; r < end.size(); r = nextRun++) {
            const size_t begin = ByteRuns::beginOf(end, r);
            ByteRuns::sortRun(keys.data() + begin, end[r] - begin, kTop - 8, byteAt, std::less<size_t>(), 1);
        }
    };
    OwnThreads::runOnEach(std::min(QThread::idealThreadCount(), kMaxSortThreads), sortRuns);
}

} // namespace

std::optional<LoggedFiles::Stamp> LoggedFiles::stampOf(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

LoggedFiles::Stamp LoggedFiles::stampOf(const struct stat &status)
{
    return Stamp{qint64(status.st_size), qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                 quint64(status.st_ino)};
}

size_t LoggedFiles::keyOf(QByteArrayView videoId, QByteArrayView storedFilename)
{
    // The name hashed from the id's hash: no separator can be confused with text. Asked of every
    // row of a read, Qt's hash, made to withstand chosen keys, took a twentieth of it; a key that
    // collides costs a search of the log, never a wrong answer.
    return size_t(WordHash::of(storedFilename, WordHash::of(videoId)));
}

size_t LoggedFiles::keyOf(QStringView videoId, QStringView storedFilename)
{
    return keyOf(QByteArrayView(videoId.toUtf8()), QByteArrayView(storedFilename.toUtf8()));
}

bool LoggedFiles::holds(size_t key) const
{
    return (m_table && std::binary_search(m_table->cbegin(), m_table->cend(), key)) || m_added.contains(key);
}

void LoggedFiles::add(QStringView videoId, QStringView storedFilename)
{
    if (videoId.isEmpty())
        return;
    if (const size_t key = keyOf(videoId, storedFilename); !holds(key))
        m_added.insert(key);
}

void LoggedFiles::addKeys(std::vector<size_t> keys)
{
    sortKeys(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (m_table) {
        std::vector<size_t> merged;
        merged.reserve(m_table->size() + keys.size());
        std::set_union(m_table->cbegin(), m_table->cend(), keys.cbegin(), keys.cend(), std::back_inserter(merged));
        keys = std::move(merged);
    }
    // A copy only for room worth giving back: a read's keys are nearly all distinct.
    if (keys.capacity() - keys.size() > keys.size() / 16)
        keys.shrink_to_fit();
    m_table = std::make_shared<const std::vector<size_t>>(std::move(keys));
    for (auto key = m_added.begin(); key != m_added.end();) {
        if (std::binary_search(m_table->cbegin(), m_table->cend(), *key))
            key = m_added.erase(key);
        else
            ++key;
    }
}

void LoggedFiles::unite(const LoggedFiles &other)
{
    if (m_table == other.m_table) {
        m_added.unite(other.m_added);
        return;
    }
    if (!m_table && m_added.isEmpty()) {
        m_table = other.m_table;
        m_added = other.m_added;
        return;
    }
    // A few appended rows are added one by one: the table of a million is not copied for them.
    constexpr qsizetype kInsertedAtMost = 4096;
    if (other.tableSize() > kInsertedAtMost) {
        addKeys(*other.m_table);
    } else if (other.m_table) {
        for (const size_t key : *other.m_table) {
            if (!holds(key))
                m_added.insert(key);
        }
    }
    for (const size_t key : other.m_added) {
        if (!holds(key))
            m_added.insert(key);
    }
}

bool LoggedFiles::mayHold(QStringView videoId, QStringView storedName) const
{
    return !videoId.isEmpty() && holds(keyOf(videoId, storedName));
}
