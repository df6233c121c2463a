// The runner of a log's parts on several threads: every part read once and folded in file order,
// and nothing folded after a part that failed.
#include "core/records/LogParts.h"

#include <gtest/gtest.h>

#include <QList>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct PartsRun
{
    const char *what;
    qint64 from;
    qint64 size;
    int threads;
    qsizetype failingRead; // -1: none
    qsizetype failingFold; // -1: none
    int ahead = 1;         // parts each reader may run ahead of the fold
};

} // namespace

TEST(LogParts, ReadsEveryPartOnceAndFoldsThemInOrder)
{
    constexpr qint64 kPart = 100;
    const PartsRun runs[] = {
        {"one thread", 0, 1050, 1, -1, -1},
        {"four threads", 0, 5000, 4, -1, -1},
        {"more threads than parts", 0, 250, 8, -1, -1},
        {"from a later byte", 300, 2000, 3, -1, -1},
        {"an empty range still reads to the end", 500, 500, 4, -1, -1},
        {"a read that fails", 0, 5000, 4, 17, -1},
        {"a fold that fails", 0, 5000, 4, -1, 9},
        {"a read that fails, on one thread", 0, 5000, 1, 3, -1},
        {"three parts ahead each", 0, 5000, 4, -1, -1, 3},
        {"three parts ahead, a read that fails", 0, 5000, 4, 23, -1, 3},
        {"three parts ahead, a fold that fails", 0, 5000, 2, -1, 11, 3},
    };
    for (const PartsRun &run : runs) {
        std::mutex lock;
        std::set<qsizetype> read;
        std::vector<LogParts::Part> folded;
        std::vector<qsizetype> slotHolder(size_t(LogParts::slotCount(run.threads, run.ahead)), -1);
        std::atomic<bool> overlap{false};
        const bool whole = LogParts::forEachPart(
            run.from, run.size, kPart, run.threads,
            [&](int worker, const LogParts::Part &part) {
                EXPECT_GE(worker, 0);
                EXPECT_LT(worker, std::max(run.threads, 1));
                {
                    const std::lock_guard guard(lock);
                    EXPECT_TRUE(read.insert(part.index).second) << run.what << " part " << part.index;
                    // The parts take the slots in turn, as many as the threads and their parts ahead.
                    EXPECT_EQ(part.slot, part.index % qsizetype(slotHolder.size())) << run.what;
                    // A slot's result is folded before another part is read into it.
                    if (slotHolder[size_t(part.slot)] >= 0)
                        overlap = true;
                    slotHolder[size_t(part.slot)] = part.index;
                }
                return part.index != run.failingRead;
            },
            [&](const LogParts::Part &part) {
                {
                    const std::lock_guard guard(lock);
                    EXPECT_EQ(slotHolder[size_t(part.slot)], part.index) << run.what;
                    slotHolder[size_t(part.slot)] = -1;
                }
                folded.push_back(part);
                return part.index != run.failingFold;
            },
            run.ahead);
        EXPECT_FALSE(overlap) << run.what;

        const qsizetype count = std::max<qsizetype>((run.size - run.from + kPart - 1) / kPart, 1);
        const qsizetype failed = run.failingRead >= 0 ? run.failingRead : run.failingFold;
        EXPECT_EQ(whole, failed < 0) << run.what;
        // Folded in order up to the failure: a failed read is not folded, a failed fold is.
        const qsizetype expected = run.failingRead >= 0 ? run.failingRead
                                 : run.failingFold >= 0 ? run.failingFold + 1
                                                        : count;
        ASSERT_EQ(qsizetype(folded.size()), expected) << run.what;
        for (qsizetype i = 0; i < expected; ++i) {
            const LogParts::Part &part = folded[size_t(i)];
            EXPECT_EQ(part.index, i) << run.what;
            EXPECT_EQ(part.begin, run.from + i * kPart) << run.what;
            // The last part runs to the end of the file, whatever it holds by then.
            EXPECT_EQ(part.end, i + 1 == count ? -1 : part.begin + kPart) << run.what;
        }
    }
}
