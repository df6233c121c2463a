#include "CSVLogFixture.h"

class CSVLoggerReadTest : public CSVLogFixture
{};

TEST_F(CSVLoggerReadTest, ReadEntriesKeepsTheFirstRowOfEachVideoId)
{
    writeLog(QByteArray(kHeader)
             + "d1,h,\"n\",\"first\",\"u\",,abc,\"a.mp4\",,\n"
             + "d2,h,\"n\",\"no id 1\",\"u\",, ,\"b.mp4\",,\n"
             + "\n"
             + "d3,h,\"n\",\"second\",\"u\",, abc ,\"c.mp4\",,\n"
             + "d4,h,\"n\",\"six\",\"u\",\n"
             + "  d5,h,\"n\",\"no id 2\",\"u\",,,\"d.mp4\",,  \r\n");
    const QList<QStringList> rows = CSVLogger::readEntries();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).at(3), "first");
    EXPECT_EQ(rows.at(1).at(6), " "); // fields come back untrimmed
    EXPECT_EQ(rows.at(2).at(0), "d5");
    EXPECT_EQ(rows.at(2).size(), 10);
}

TEST_F(CSVLoggerReadTest, AnUnreadableLogReadsAsEmpty)
{
    EXPECT_TRUE(CSVLogger::readEntries().isEmpty());
    EXPECT_TRUE(CSVLogger::existingTags().isEmpty());
    writeLog(QByteArray(kHeader) + "d1,h,\"n\",\"t\",\"u\",,abc,\"a.mp4\",tag,\n\xff\xfe\n");
    EXPECT_TRUE(CSVLogger::readEntries().isEmpty());
    EXPECT_TRUE(CSVLogger::existingTags().isEmpty());
}

TEST_F(CSVLoggerReadTest, ExistingTagsAreDistinctAndSorted)
{
    writeLog(QByteArray(kHeader)
             + "d,h,\"n\",\"t\",\"u\",,1,\"f\",demo,\n"
             + "d,h,\"n\",\"t\",\"u\",,2,\"f\", Demo ,\n"
             + "d,h,\"n\",\"t\",\"u\",,3,\"f\",demo,\n"
             + "d,h,\"n\",\"t\",\"u\",,4,\"f\",,\n"
             + "d,h,\"n\",\"t\",\"u\",,5,\"f\",\"a, b\",\n"
             + "d,h,\"n\",\"t\",\"u\",,6,\"f\"\n"
             + "d,h,\"n\",\"t\",\"u\",,7,\"f\",Smith, John,\n");
    EXPECT_EQ(CSVLogger::existingTags(), QStringList({"Demo", "Smith, John", "a, b", "demo"}));
}

TEST_F(CSVLoggerReadTest, ExportReplacesTheConfirmedFile)
{
    const QByteArray log = QByteArray(kHeader) + "d,h,\"n\",\"t\",\"u\",,1,\"f\",,\n";
    const QString target = homePath(QStringLiteral("export.csv"));
    writeFile(target, "an older export that is longer than the log itself, by some margin......");
    EXPECT_FALSE(CSVLogger::exportCSV(target));
    EXPECT_TRUE(readFile(target).startsWith("an older export"));

    writeLog(log);
    ASSERT_TRUE(CSVLogger::exportCSV(target));
    EXPECT_EQ(readFile(target), log);
}
