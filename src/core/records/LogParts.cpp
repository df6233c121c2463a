/*
 * Cuts a byte range into parts, reads them on worker threads and folds the results on the calling
 * thread. Workers claim part numbers in rising order from a shared counter, and the fold waits for
 * each part's done flag in the same order. One mutex and one condition variable guard the counters
 * and flags; each finished read or fold wakes the waiters. Claims stay within a window of slots
 * above the fold, which is what lets a slot be reused.
 */
#include "core/records/LogParts.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace LogParts {

qsizetype slotCount(int threads, int ahead)
{
    // The extra one is the part being folded: 4 threads, 2 ahead, give 9 slots.
    return qsizetype(std::max(threads, 1)) * std::max(ahead, 1) + 1;
}

int threadsFor(qint64 bytes, qint64 partBytes, int maxThreads)
{
    // Rounds down, so 10 bytes in parts of 4 count as 2 parts and get at most 2 threads.
    const qint64 parts = partBytes > 0 ? bytes / partBytes : 1;
    return int(std::clamp<qint64>(std::min<qint64>(QThread::idealThreadCount(), maxThreads), 1, std::max<qint64>(parts, 1)));
}

bool forEachPart(qint64 from, qint64 size, qint64 partBytes, int threads,
                 const std::function<bool(int worker, const Part &part)> &read,
                 const std::function<bool(const Part &part)> &fold, int ahead)
{
    partBytes = std::max<qint64>(partBytes, 1);
    const qint64 span = std::max<qint64>(size - from, 0);
    // At least one part, so that a file that grew since its size was taken is still read.
    const qsizetype count = std::max<qsizetype>(qsizetype((span + partBytes - 1) / partBytes), 1);
    const qsizetype slots = slotCount(threads, ahead);
    const auto partAt = [&](qsizetype i) {
        // With 10 bytes from 0 in parts of 4, the parts begin at 0, 4 and 8, and the third has end
        // -1.
        const qint64 begin = from + i * partBytes;
        return Part{i, begin, i + 1 == count ? -1 : begin + partBytes, i % slots};
    };

    std::mutex mutex;
    std::condition_variable changed;
    qsizetype next = 0;
    qsizetype folded = 0;
    bool stop = false;
    std::vector<char> done(size_t(count), 0);
    std::vector<char> readWell(size_t(count), 0);

    const auto work = [&](int worker) {
        for (;;) {
            qsizetype i = 0;
            {
                std::unique_lock lock(mutex);
                // Part i waits until part i - slots, which used the same slot, has been folded.
                changed.wait(lock, [&] { return stop || next >= count || next < folded + slots; });
                if (stop || next >= count)
                    return;
                i = next++;
            }
            const bool ok = read(worker, partAt(i));
            {
                std::lock_guard lock(mutex);
                done[size_t(i)] = 1;
                readWell[size_t(i)] = ok;
                // A part that could not be read ends the work: nothing after it is folded.
                if (!ok)
                    stop = true;
            }
            changed.notify_all();
        }
    };

    std::vector<std::thread> workers;
    if (threads > 1 && count > 1) {
        workers.reserve(size_t(threads));
        for (int t = 0; t < threads; ++t) {
            try {
                workers.emplace_back(work, t);
            } catch (const std::system_error &) {
                break; // the system has no thread to spare: the ones started read all the parts
            }
        }
    }
    if (workers.empty()) {
        for (qsizetype i = 0; i < count; ++i) {
            const Part part = partAt(i);
            if (!read(0, part) || !fold(part))
                return false;
        }
        return true;
    }

    bool whole = true;
    for (qsizetype i = 0; i < count && whole; ++i) {
        {
            std::unique_lock lock(mutex);
            // This wait ends even after a failed read: parts are claimed in order, so every part
            // before the failed one is already with a worker that will mark it done.
            changed.wait(lock, [&] { return done[size_t(i)] != 0; });
        }
        whole = readWell[size_t(i)] && fold(partAt(i));
        {
            std::lock_guard lock(mutex);
            folded = i + 1;
            stop = stop || !whole;
        }
        changed.notify_all();
    }
    {
        // Wakes workers still waiting for the window; they must be joined before the locals they
        // hold by reference go away.
        std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    for (std::thread &worker : workers)
        worker.join();
    return whole;
}

} // namespace LogParts
