#include "core/records/CSVLogScan.h"
#include "core/records/LoggedFiles.h"

#include <gtest/gtest.h>

namespace {

struct LoggedRowKey
{
    const char *videoId;
    const char *name;
};

// Rows as a read of the log's bytes keys them, beyond ASCII and with a byte order mark kept.
constexpr LoggedRowKey kRead[] = {
    {"abc123", "maker - title [abc123].mp4"},
    {"x", "caf\xC3\xA9 \xE5\x8C\x97\xE4\xBA\xAC \xF0\x9F\x8C\x8A.mp4"},
    {"\xEF\xBB\xBFid", "\xEF\xBB\xBFname.mp4"},
    {"same", "one.mp4"},
    {"same", "two.mp4"},
};

std::vector<size_t> keysOf(std::initializer_list<LoggedRowKey> rows)
{
    std::vector<size_t> keys;
    for (const LoggedRowKey &row : rows)
        keys.push_back(LoggedFiles::keyOf(row.videoId, row.name));
    return keys;
}

// Asked with the texts a reader of the log gives (a byte order mark kept).
bool holds(const LoggedFiles &logged, const LoggedRowKey &row)
{
    return logged.mayHold(CSVLogger::detail::decodeField(row.videoId), CSVLogger::detail::decodeField(row.name));
}

} // namespace

// The duplicate test asks with texts what a read keyed by the log's bytes: a miss there would log
// a file twice.
TEST(LoggedFiles, RowsReadAsBytesAreFoundByTheirTexts)
{
    LoggedFiles logged;
    logged.addKeys(keysOf({kRead[0], kRead[1], kRead[2], kRead[3], kRead[4], kRead[0]}));
    for (const LoggedRowKey &row : kRead)
        EXPECT_TRUE(holds(logged, row)) << row.name;
    EXPECT_FALSE(holds(logged, {"abc123", "maker - title [abc123].mkv"}));
    EXPECT_FALSE(holds(logged, {"same", "three.mp4"}));
    EXPECT_FALSE(holds(logged, {"id", "name.mp4"})) << "the byte order mark is part of the text";
    EXPECT_FALSE(holds(logged, {"", "one.mp4"}));
    EXPECT_EQ(logged.size(), 5);

    // An append of this process, then a later read's table: each key counts once.
    logged.add(u"new", u"appended.mp4");
    logged.add(u"same", u"one.mp4");
    EXPECT_TRUE(holds(logged, {"new", "appended.mp4"}));
    logged.addKeys(keysOf({{"new", "appended.mp4"}, {"later", "later.mp4"}}));
    EXPECT_TRUE(holds(logged, {"new", "appended.mp4"}));
    EXPECT_TRUE(holds(logged, {"later", "later.mp4"}));
    EXPECT_EQ(logged.size(), 7);
    logged.add(u"", u"nameless id.mp4");
    EXPECT_EQ(logged.size(), 7);
}

// The library adds a read of appended rows to the record of the whole log: a few rows, or (after
// a long absence) a table of many.
TEST(LoggedFiles, RowsOfAnotherReadAreUnited)
{
    LoggedFiles whole;
    whole.addKeys(keysOf({kRead[0], kRead[1]}));
    whole.add(u"appended", u"by this process.mp4");

    std::vector<size_t> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back(LoggedFiles::keyOf(QByteArray::number(i), "file " + QByteArray::number(i) + ".mp4"));
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large);
        LoggedFiles appended;
        appended.addKeys(large ? many : keysOf({kRead[2]}));
        appended.add(u"one", u"by one.mp4");
        LoggedFiles united = whole;
        united.unite(appended);
        for (const LoggedRowKey &row : {kRead[0], kRead[1], LoggedRowKey{"appended", "by this process.mp4"},
                                        LoggedRowKey{"one", "by one.mp4"}})
            EXPECT_TRUE(holds(united, row)) << row.name;
        EXPECT_EQ(holds(united, kRead[2]), !large);
        EXPECT_EQ(holds(united, {"4999", "file 4999.mp4"}), large);
        EXPECT_FALSE(holds(whole, {"one", "by one.mp4"})) << "the record united into is a copy";
        EXPECT_EQ(united.size(), 4 + (large ? 5000 : 1));

        LoggedFiles empty;
        empty.unite(united);
        EXPECT_TRUE(holds(empty, {"appended", "by this process.mp4"}));
        EXPECT_EQ(empty.size(), united.size());
        united.unite(united);
        EXPECT_EQ(empty.size(), united.size());
    }
}

// A whole read gives a key for each of its rows, in the order they came: every row of a read
// that large is found, and a key given twice counts once.
TEST(LoggedFiles, EveryRowOfALargeReadIsFound)
{
    constexpr int kRows = 150000;
    std::vector<size_t> keys;
    for (int i = kRows - 1; i >= 0; --i)
        keys.push_back(LoggedFiles::keyOf(QByteArray::number(i), "file " + QByteArray::number(i) + ".mp4"));
    keys.insert(keys.end(), keys.begin(), keys.begin() + 1000);
    LoggedFiles logged;
    logged.addKeys(keys);
    EXPECT_EQ(logged.size(), kRows);
    int missing = 0;
    for (int i = 0; i < kRows; ++i) {
        if (!logged.mayHold(QString::number(i), QStringLiteral("file %1.mp4").arg(i)))
            ++missing;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_FALSE(logged.mayHold(QString::number(kRows), QStringLiteral("file %1.mp4").arg(kRows)));
}
