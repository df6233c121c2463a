/*
 * Tests the stored list of failed downloads by driving FailedDownloadStore's static calls and then
 * looking at the result from two sides: the decoded records that load() returns and the raw bytes
 * or inode of the file on disk. The fixture sets up a temporary home and empties the shared
 * diagnostics manager before a test body runs, so the list and the event count start fresh. Some
 * tests write the file by hand to see how the store treats contents it did not produce. The last
 * one reads the events that logging and clearing leave in the manager.
 */
#include "TempHome.h"

#include "core/base/DiagnosticsManager.h"
#include "core/records/FailedDownloadStore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the order of the records, so one list comparison checks both which addresses are stored
// and that the newest comes first.
QStringList urlsOf(const QList<FailedDownload> &records)
{
    QStringList urls;
    for (const FailedDownload &record : records)
        urls.append(record.url);
    return urls;
}

// A rewrite puts a new file in the name's place, so the number changes with every write.
ino_t inodeOf(const QString &path)
{
    struct stat info{};
    // A failed stat gives 0, so two failures would compare equal; a caller must rule out 0 before
    // taking equal numbers as the same file.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class FailedDownloadStoreTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The manager is shared by the tests of a process: events left by an earlier one would
        // upset the exact count that RecordingAndClearingAreLogged expects.
        DiagnosticsManager::shared().clear();
    }
    void TearDown() override
    {
        // Flushed before the base class tears down, so the manager's pending work is not left for
        // after the test's home is gone.
        DiagnosticsManager::shared().flush();
        TempHomeTest::TearDown();
    }
};

TEST_F(FailedDownloadStoreTest, OneRecordPerAddressNewestFirst)
{
    FailedDownloadStore::log(QStringLiteral("https://a.example/v"), QStringLiteral("first a"));
    FailedDownloadStore::log(QStringLiteral("https://b.example/v"), QStringLiteral("b"));
    FailedDownloadStore::log(QStringLiteral("https://c.example/v"), QStringLiteral("c"));
    // The repeated address replaces its first record and moves to the front; the two records
    // logged after it then push it to index 2, where its new error is checked.
    FailedDownloadStore::log(QStringLiteral("https://a.example/v"), QStringLiteral("second a\nline two"));
    // Letter case and a trailing slash make other addresses.
    FailedDownloadStore::log(QStringLiteral("https://A.example/v"), QStringLiteral("upper"));
    FailedDownloadStore::log(QStringLiteral("https://c.example/v/"), QStringLiteral("slash"));

    const auto records = FailedDownloadStore::load();
    EXPECT_EQ(urlsOf(records), QStringList({QStringLiteral("https://c.example/v/"), QStringLiteral("https://A.example/v"), QStringLiteral("https://a.example/v"),
                                            QStringLiteral("https://c.example/v"), QStringLiteral("https://b.example/v")}));
    EXPECT_EQ(records.at(2).error, QStringLiteral("second a\nline two"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                    .match(records.first().date).hasMatch()) << records.first().date.toStdString();
    EXPECT_EQ(records.first().id(), records.first().url + records.first().date);
}

TEST_F(FailedDownloadStoreTest, KeepsAtMost100)
{
    // One record more than the limit: logging number 101 pushes out number 1, so the list runs
    // from 101 down to 2.
    for (int i = 1; i <= 101; ++i)
        FailedDownloadStore::log(QStringLiteral("https://example.com/%1").arg(i), QStringLiteral("e"));
    const auto records = FailedDownloadStore::load();
    ASSERT_EQ(records.size(), 100);
    EXPECT_EQ(records.first().url, QStringLiteral("https://example.com/101"));
    EXPECT_EQ(records.last().url, QStringLiteral("https://example.com/2"));
}

TEST_F(FailedDownloadStoreTest, FileIsCompactJsonWithEscapedSlashes)
{
    FailedDownloadStore::log(QStringLiteral("https://example.com/a/b"), QStringLiteral("HTTP 404"));
    const QByteArray file = readFile(FailedDownloadStore::filePath());
    EXPECT_TRUE(file.startsWith("[{")) << file.constData();
    EXPECT_TRUE(file.endsWith("}]")) << file.constData();
    // The C++ literal's double backslash is one in the file, so each slash is stored as \/, which
    // JSON reads back as a plain slash.
    EXPECT_TRUE(file.contains("\"url\":\"https:\\/\\/example.com\\/a\\/b\"")) << file.constData();
    EXPECT_TRUE(file.contains("\"error\":\"HTTP 404\"")) << file.constData();
    EXPECT_EQ(FailedDownloadStore::fileURL(), QUrl::fromLocalFile(FailedDownloadStore::filePath()));
}

TEST_F(FailedDownloadStoreTest, RemoveDropsOneAddressAndWritesOnlyWhatChanges)
{
    // Nothing has been logged yet, and the removal still leaves a file holding an empty list.
    FailedDownloadStore::remove(QStringLiteral("https://nowhere.example/"));
    EXPECT_EQ(readFile(FailedDownloadStore::filePath()), "[]");
    writeFile(FailedDownloadStore::filePath(), "not json");
    FailedDownloadStore::remove(QStringLiteral("https://nowhere.example/"));
    EXPECT_EQ(readFile(FailedDownloadStore::filePath()), "[]");

    for (const char *url : {"https://a.example/", "https://b.example/", "https://c.example/"})
        FailedDownloadStore::log(QString::fromLatin1(url), QStringLiteral("e"));
    // An address the list does not hold leaves the very file in place: no rewrite, no sync.
    const QByteArray before = readFile(FailedDownloadStore::filePath());
    const ino_t inode = inodeOf(FailedDownloadStore::filePath());
    // Without this, two failed stats would both give 0 and the comparison below would pass with no
    // file there.
    ASSERT_NE(inode, ino_t(0));
    // True although nothing was removed: an address that is not in the list does not count as a
    // failure.
    EXPECT_TRUE(FailedDownloadStore::remove(QStringLiteral("https://nowhere.example/")));
    EXPECT_EQ(inodeOf(FailedDownloadStore::filePath()), inode);
    EXPECT_EQ(readFile(FailedDownloadStore::filePath()), before);

    FailedDownloadStore::remove(QStringLiteral("https://b.example/"));
    EXPECT_EQ(urlsOf(FailedDownloadStore::load()),
              QStringList({QStringLiteral("https://c.example/"), QStringLiteral("https://a.example/")}));
}

TEST_F(FailedDownloadStoreTest, AFileThatDoesNotDecodeReadsAsEmpty)
{
    // One bad record rejects the whole list: in the third text the first record is complete, but
    // the second lacks its error, so neither is loaded. The others are no JSON, an object where an
    // array is expected, a number as the error, and an element that is no object.
    const QByteArray undecodable[] = {
        "not json",
        "{\"date\":\"d\",\"url\":\"u\",\"error\":\"e\"}",
        "[{\"date\":\"d\",\"url\":\"u\",\"error\":\"e\"},{\"date\":\"d\",\"url\":\"v\"}]",
        "[{\"date\":\"d\",\"url\":\"u\",\"error\":5}]",
        "[1]",
    };
    for (const QByteArray &contents : undecodable) {
        SCOPED_TRACE(contents.constData());
        writeFile(FailedDownloadStore::filePath(), contents);
        EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
        // Logging over such a file starts a new list, which holds just the new record.
        FailedDownloadStore::log(QStringLiteral("https://new.example/"), QStringLiteral("e"));
        EXPECT_EQ(urlsOf(FailedDownloadStore::load()), QStringList({QStringLiteral("https://new.example/")}));
    }

    // Member order and members of no interest do not matter.
    writeFile(FailedDownloadStore::filePath(),
              "[{\"error\":\"e\",\"url\":\"https:\\/\\/old.example\\/\",\"date\":\"2025-06-01 09:30\",\"x\":1}]");
    const auto records = FailedDownloadStore::load();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first(), (FailedDownload{QStringLiteral("2025-06-01 09:30"),
                                               QStringLiteral("https://old.example/"), QStringLiteral("e")}));
}

TEST_F(FailedDownloadStoreTest, RewriteReplacesTheFileInsteadOfOverwritingIt)
{
    // A second name for the old file still shows the old list afterwards: the new list went to
    // a file of its own that took the name, so the old one was never half overwritten.
    FailedDownloadStore::log(QStringLiteral("https://old.example/"), QStringLiteral("e"));
    const QByteArray before = readFile(FailedDownloadStore::filePath());
    const QString link = homePath(QStringLiteral("old-list.json"));
    // A hard link gives both names the same inode, so a write in place would show through the
    // second name as well.
    ASSERT_EQ(::link(QFile::encodeName(FailedDownloadStore::filePath()).constData(),
                     QFile::encodeName(link).constData()), 0);

    FailedDownloadStore::log(QStringLiteral("https://new.example/"), QStringLiteral("e"));
    EXPECT_EQ(readFile(link), before);
    EXPECT_EQ(FailedDownloadStore::load().size(), 2);
}

TEST_F(FailedDownloadStoreTest, RecordingAndClearingAreLogged)
{
    const QString url = QStringLiteral("https://Example.com/private/clip.MP4?token=secret");
    // Six lines, one more than the scrubbed details keep: "one" is dropped and the last five are
    // joined with " | ".
    const QString error = QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix at /home/anna/x.part");
    FailedDownloadStore::log(url, error);
    FailedDownloadStore::clearAll();
    // Clearing deletes the file, whereas removing an address leaves a list behind, even an empty
    // one.
    EXPECT_FALSE(QFile::exists(FailedDownloadStore::filePath()));
    FailedDownloadStore::clearAll(); // nothing to delete, still logged

    const auto events = DiagnosticsManager::shared().recentEvents();
    // One event for the record and one for each of the two clears, oldest first.
    ASSERT_EQ(events.size(), 3);
    const auto &recorded = events.first();
    EXPECT_EQ(recorded.persisted.level, DiagnosticsLevel::Error);
    EXPECT_EQ(recorded.persisted.category, DiagnosticsCategory::Download);
    EXPECT_EQ(recorded.persisted.message, QStringLiteral("failed download recorded"));
    // The address shrinks to its host and file extension, both in lower case, without path or
    // query; the path in the error shrinks to its file name, x.part.
    const QMap<QString, QString> scrubbed{{QStringLiteral("url"), QStringLiteral("example.com [.mp4]")},
                                          {QStringLiteral("error"), QStringLiteral("two | three | four | five | six at x.part")}};
    EXPECT_EQ(recorded.persisted.details, scrubbed);
    // The full texts stay available beside the scrubbed ones, in a member separate from the
    // persisted part.
    EXPECT_EQ(recorded.extraDetails, (QMap<QString, QString>{{QStringLiteral("url"), url},
                                                             {QStringLiteral("error"), error}}));
    for (int i : {1, 2}) {
        EXPECT_EQ(events[i].persisted.level, DiagnosticsLevel::Info);
        EXPECT_EQ(events[i].persisted.category, DiagnosticsCategory::History);
        EXPECT_EQ(events[i].persisted.message, QStringLiteral("failed download store cleared"));
        EXPECT_TRUE(events[i].persisted.details.isEmpty());
    }
}
