// The hash index file: loading, the migration, stores from many threads and the merge of
// cloud-sync conflict copies.
#include "TempHome.h"

#include "core/media/PHashIndex.h"
#include "core/media/PHashIndexTasks.h"
#include "core/media/PHashManager.h"
#include "core/records/Library.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using PHashIndex::Index;
using PHashManager::PHashData;

class PHashIndexTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Tests write index files and conflict copies straight into this folder, so it is made up
        // front.
        QDir().mkpath(library().dataFolder());
    }

    void TearDown() override
    {
        // saveHash() may return before its entry is on disk. Waiting here keeps a late write from
        // running while the home is being taken down.
        PHashIndex::waitForSaves();
        TempHomeTest::TearDown();
    }

    // An empty name gives the folder itself with a trailing slash.
    QString data(const QString &name) const { return library().dataFolder() + u'/' + name; }
    QString indexFile() const { return PHashIndex::indexPath(library()); }
};

TEST_F(PHashIndexTest, LoadAndMigration)
{
    EXPECT_EQ(indexFile(), data(QStringLiteral("phash_index.json")));
    // Each case is checked twice: "loaded" is what reading the file gives before the migration,
    // "migrated" the exact bytes on disk after it.
    struct Case
    {
        const char *name;
        std::optional<QByteArray> file; // none: no file
        Index loaded;
        std::optional<QByteArray> migrated; // none: no file afterwards
    };
    const QByteArray current = R"({"_v":"2","abc":"3000|00000000000000ff"})";
    // The migration resets a file only if it loads as a non-empty index whose version is not "2".
    // So {"_v":"1","abc":"x","def":"y"} loads with three entries and is then cut down to
    // {"_v":"2"}. One value that is not a string makes the whole index load as empty, which is why
    // the numeric version and the nested object are left byte for byte as they were, like broken
    // JSON.
    const Case cases[] = {
        {"current version", current, Index{{QStringLiteral("_v"), QStringLiteral("2")}, {QStringLiteral("abc"), QStringLiteral("3000|00000000000000ff")}}, current},
        {"a numeric version reads as empty and is left alone", QByteArray(R"({"_v":2,"abc":"x"})"), {},
         QByteArray(R"({"_v":2,"abc":"x"})")},
        {"an older version is reset", QByteArray(R"({"_v":"1","abc":"x","def":"y"})"),
         Index{{QStringLiteral("_v"), QStringLiteral("1")}, {QStringLiteral("abc"), QStringLiteral("x")}, {QStringLiteral("def"), QStringLiteral("y")}}, QByteArray(R"({"_v":"2"})")},
        {"entries without a version are reset", QByteArray(R"({"abc":"x"})"), Index{{QStringLiteral("abc"), QStringLiteral("x")}},
         QByteArray(R"({"_v":"2"})")},
        {"an empty index is left alone", QByteArray("{}"), {}, QByteArray("{}")},
        {"a missing index is left alone", std::nullopt, {}, std::nullopt},
        {"not JSON", QByteArray("{\"_v\":\"2\",\"abc\":"), {}, QByteArray("{\"_v\":\"2\",\"abc\":")},
        {"an array", QByteArray(R"(["_v","2"])"), {}, QByteArray(R"(["_v","2"])")},
        {"a value that is not a string", QByteArray(R"({"_v":"1","abc":{"d":"x"}})"), {},
         QByteArray(R"({"_v":"1","abc":{"d":"x"}})")},
    };
    for (const Case &c : cases) {
        // Clears the previous case's file; the case without a file depends on it.
        QFile::remove(indexFile());
        if (c.file)
            writeFile(indexFile(), *c.file);
        EXPECT_EQ(PHashIndex::loadIndex(indexFile()), c.loaded) << c.name;
        PHashIndexTasks::migrateIfNeeded(library());
        // Stops here on a mismatch, since the contents can be compared only if the file exists.
        ASSERT_EQ(QFileInfo::exists(indexFile()), c.migrated.has_value()) << c.name;
        if (c.migrated) {
            EXPECT_EQ(readFile(indexFile()), *c.migrated) << c.name;
        }
    }
}

TEST_F(PHashIndexTest, StoresReplaceTheirIdsEntryInSortedCompactJson)
{
    // This entry is replaced by the third store for the same id, so neither 12.3459 nor its hashes
    // may show up in the file. That also requires stores to be applied in the order of the calls.
    PHashIndex::saveHash(QStringLiteral("zed"), PHashData{{255, 4096}, 12.3459}, indexFile());
    PHashIndex::saveHash(QStringLiteral("abc"), PHashData{{1}, std::nullopt}, indexFile());
    PHashIndex::saveHash(QStringLiteral("zed"), PHashData{{2, 3}, 1.5}, indexFile());
    // A store for another library goes to that library's index.
    const QString other = homePath(QStringLiteral("other"));
    QDir().mkpath(other + QStringLiteral("/_library"));
    PHashIndex::saveHash(QStringLiteral("elsewhere"), PHashData{{7, 8}, 2.0}, PHashIndex::indexPathIn(other));
    // The files are read next, so pending stores have to be written first.
    PHashIndex::waitForSaves();
    // An entry is the duration in milliseconds, a bar and 16 hex digits per hash: 1.5 with hashes
    // 2 and 3 becomes "1500|" followed by two blocks ending in 2 and 3. A missing duration is
    // written as -1. The keys are sorted, and the version is added without being stored
    // explicitly.
    EXPECT_EQ(readFile(indexFile()),
              QByteArray(R"({"_v":"2","abc":"-1|0000000000000001","zed":"1500|00000000000000020000000000000003"})"));
    EXPECT_EQ(PHashIndex::loadIndex(PHashIndex::indexPathIn(other)).keys(),
              QStringList({QStringLiteral("_v"), QStringLiteral("elsewhere")}));
}

TEST_F(PHashIndexTest, MergeKeepsPrecedenceAndArchivesEveryCopy)
{
    const QString folder = library().folder();
    // The main index wins for "shared", and the first copy wins over the second for "new". The
    // version "1" in a copy neither replaces the main "2" nor keeps that copy's entries out.
    writeFile(indexFile(), R"({"_v":"2","m":"main-only","shared":"main"})");
    writeFile(data(QStringLiteral("phash_index (conflicted copy).json")),
              R"({"_v":"1","new":"first copy","shared":"first copy"})");
    writeFile(data(QStringLiteral("phash_index 2.json")), R"({"new":"second copy","other":"second copy"})");
    // Contributes no entries but is still archived, so a broken copy is not picked up again by
    // every merge.
    writeFile(data(QStringLiteral("phash_index 3.json")), "not JSON at all");
    // This name and the next look similar but do not count as copies: one does not end in .json,
    // the other starts with a capital. Their entries must be missing from the index and the files
    // must stay.
    writeFile(data(QStringLiteral("phash_index.json.bak")), R"({"bak":"x"})");
    writeFile(data(QStringLiteral("Phash_index 4.json")), R"({"case":"x"})");

    PHashIndexTasks::mergeConflictCopies(folder);

    // Comparing the whole index also proves that nothing came from the two files that are not
    // copies.
    EXPECT_EQ(PHashIndex::loadIndex(indexFile()), (Index{{QStringLiteral("_v"), QStringLiteral("2")},
                                                {QStringLiteral("m"), QStringLiteral("main-only")},
                                                {QStringLiteral("new"), QStringLiteral("first copy")},
                                                {QStringLiteral("other"), QStringLiteral("second copy")},
                                                {QStringLiteral("shared"), QStringLiteral("main")}}));
    const QDir archive(data(QStringLiteral("_conflicts")));
    EXPECT_EQ(archive.entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("phash_index (conflicted copy).json"), QStringLiteral("phash_index 2.json"), QStringLiteral("phash_index 3.json")}));
    // Lists files only, so the _conflicts folder itself does not appear.
    EXPECT_EQ(QDir(data({})).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("Phash_index 4.json"), QStringLiteral("phash_index.json"), QStringLiteral("phash_index.json.bak")}));

    // A copy whose name is already archived stays in place; merging it again changes nothing.
    writeFile(data(QStringLiteral("phash_index 2.json")), R"({"late":"x"})");
    PHashIndexTasks::mergeConflictCopies(folder);
    // The entry is taken over even though its file cannot be moved, so a name clash in the archive
    // costs no data.
    EXPECT_EQ(PHashIndex::loadIndex(indexFile()).value(QStringLiteral("late")), QStringLiteral("x"));
    EXPECT_TRUE(QFileInfo::exists(data(QStringLiteral("phash_index 2.json"))));

    // Without an index of its own the merge makes one; without a _library folder it does nothing.
    QFile::remove(indexFile());
    writeFile(data(QStringLiteral("phash_index 5.json")), R"({"only":"x"})");
    PHashIndexTasks::mergeConflictCopies(folder);
    // Only this key is looked up, because "phash_index 2.json" is still in the folder and is
    // merged into the new index as well.
    EXPECT_EQ(PHashIndex::loadIndex(indexFile()).value(QStringLiteral("only")), QStringLiteral("x"));
    PHashIndexTasks::mergeConflictCopies(homePath(QStringLiteral("no such library")));
    EXPECT_FALSE(QFileInfo::exists(homePath(QStringLiteral("no such library"))));
}

// Eight writers store distinct ids while a ninth thread merges copies into the same file. Both
// rewrite the index as a whole, so a read and write that were not kept together would drop entries
// another thread had just added.
TEST_F(PHashIndexTest, StoresFromManyThreadsBesideMergesLoseNothing)
{
    const QString folder = library().folder();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 50;
    constexpr int kMerges = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop changes it while the threads are already running.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                PHashIndex::saveHash(QStringLiteral("t%1-%2").arg(t).arg(i),
                                     PHashData{{quint64(t), quint64(i)}, 10.0}, indexFile());
            }
        });
    }
    threads.emplace_back([this, folder] {
        for (int m = 0; m < kMerges; ++m) {
            // The names run from "phash_index 2.json" to "phash_index 21.json", so no copy meets
            // an archived one of the same name. Each carries a key of its own, copy-0 to copy-19,
            // by which its merge can be checked.
            writeFile(data(QStringLiteral("phash_index %1.json").arg(m + 2)),
                      QStringLiteral(R"({"copy-%1":"1000|00000000000000ff"})").arg(m).toUtf8());
            PHashIndexTasks::mergeConflictCopies(folder);
        }
    });
    // Join first, then wait for the saves: a thread still running could queue another store after
    // the wait has returned.
    for (std::thread &thread : threads)
        thread.join();
    PHashIndex::waitForSaves();

    const Index index = PHashIndex::loadIndex(indexFile());
    // The version, 8 times 50 stores and 20 merged copies make 421 entries. Since all keys differ,
    // a single lost update lowers the count.
    EXPECT_EQ(index.size(), 1 + kThreads * kPerThread + kMerges);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            // Checks the values as well as the keys by reading them back: t3-17 must give the
            // hashes 3 and 17, so entries mixed up between threads would show.
            EXPECT_EQ(PHashIndex::parseEntry(index.value(QStringLiteral("t%1-%2").arg(t).arg(i))).hashes,
                      (QList<quint64>{quint64(t), quint64(i)}))
                << t << " " << i;
        }
    }
    for (int m = 0; m < kMerges; ++m)
        EXPECT_TRUE(index.contains(QStringLiteral("copy-%1").arg(m))) << m;
}
