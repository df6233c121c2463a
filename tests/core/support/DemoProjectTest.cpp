/*
 * Checks the demo project from two sides: the fixed ids, rows and timeline it supplies, and the
 * clean-up that takes its rows out of a download log again. The plain tests compare constant data,
 * while the fixture tests run in a temporary home and compare real files byte for byte. A clean-up
 * test fills the CSV log first, calls remove() and then reads the log back, with a spy on the bus
 * signal that makes history reload. The spy has to exist before remove() runs, and a queued signal
 * shows up in its count only once the event loop has turned.
 */
#include "WaitFor.h"

#include "core/records/Library.h"
#include "core/support/DemoProject.h"

#include "core/base/AppBus.h"
#include "core/base/Paths.h"
#include "core/records/CSVLogger.h"
#include "NoPrivateFolder.h"
#include "TempHome.h"

#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The length is passed along with the pointer, so the header text needs no terminating zero. The
// newline is added here because each expected log below is this line followed directly by its
// rows.
const QByteArray kHeader = QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + '\n';

} // namespace

TEST(DemoProject, SplitterKeepsQuotedCommasAndDoubledQuotes)
{
    // Inside quotes a doubled quote yields one quote character, so "x""y" gives x"y. Outside
    // quotes the pair merely opens and closes an empty quoted part, so ab"" gives ab. The field
    // count is one more than the number of separating commas: an empty line gives one empty field
    // and ",," gives three. A quote that is never closed runs to the end of the line and takes the
    // comma with it.
    const std::pair<const char *, QStringList> cases[] = {
        {"a,\"b,c\",d", {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d")}},
        {"\"x\"\"y\"", {QStringLiteral("x\"y")}},
        {"ab\"\"", {QStringLiteral("ab")}},
        {"", {QStringLiteral("")}},
        {"a,", {QStringLiteral("a"), QStringLiteral("")}},
        {",,", {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
        {"\"open, never closed", {QStringLiteral("open, never closed")}},
    };
    for (const auto &[line, fields] : cases)
        EXPECT_EQ(DemoProject::parseCSVLine(QString::fromUtf8(line)), fields) << line;
}

TEST(DemoProject, RowsEntriesAndIds)
{
    // The order matters: these are the first five of the 25 ids, and history entry i below must
    // carry id i.
    const QStringList rowIds = {QStringLiteral("Zq3vX9aK5m1"), QStringLiteral("Rt3uV8sK2pL"), QStringLiteral("k8YpL2wR4jE"), QStringLiteral("mN7pQ3rT9xL"), QStringLiteral("pR4sK8wL2nV")};

    const QStringList &ids = DemoProject::videoIds();
    ASSERT_EQ(ids.size(), 25);
    EXPECT_EQ(ids.mid(0, 5), rowIds);
    EXPECT_EQ(ids.at(5), QStringLiteral("aB3cD4eF5gH"));
    EXPECT_EQ(ids.last(), QStringLiteral("wX0yZ1aB2cD"));
    // A set collapses duplicates, so a size of 25 proves that no id is repeated. The clean-up
    // matches rows by these ids.
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), 25);
    for (const QString &id : ids)
        EXPECT_EQ(id.size(), 11) << id.toStdString();

    const auto rows = DemoProject::historyRows();
    ASSERT_EQ(rows.size(), 5);
    for (const auto &row : rows)
        EXPECT_EQ(row.fieldCount, 10);
    EXPECT_EQ(rows.at(0).row.handle, QStringLiteral("APnews"));
    EXPECT_EQ(rows.at(0).row.displayName, QStringLiteral("AP News"));
    EXPECT_EQ(rows.at(0).row.title, QStringLiteral("Heavy Rainfall Flooding Los Angeles 2024"));
    EXPECT_EQ(rows.at(0).row.uploadDate, QStringLiteral("2024-03-07"));
    EXPECT_EQ(rows.at(2).row.uploadDate, QStringLiteral("2024-02-28"));
    EXPECT_EQ(rows.at(4).row.filename, QStringLiteral("@NBCNews_GovPressConf [pR4sK8wL2nV].mp4"));
    // An empty column still counts as held. The row has all ten fields, so its checksum is present
    // and blank, which differs from a short row that lacks the column.
    EXPECT_TRUE(rows.at(0).holds(CSVLogger::columnIndex(CSVLogger::Column::Sha256)));
    EXPECT_EQ(rows.at(0).row.sha256, QStringLiteral(""));

    const QList<HistoryEntry> entries = DemoProject::historyEntries();
    ASSERT_EQ(entries.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const HistoryEntry &entry = entries.at(i);
        EXPECT_EQ(entry.videoId, rowIds.at(i));
        // The address and the end of the file name both repeat the id. For the fifth entry the
        // name has to end in " [pR4sK8wL2nV].mp4".
        EXPECT_EQ(entry.url, QStringLiteral("https://www.youtube.com/watch?v=") + rowIds.at(i));
        EXPECT_EQ(entry.date, QStringLiteral("2024-03-08 14:22"));
        EXPECT_TRUE(entry.filename.startsWith(u'@')) << "demo names carry no guard";
        EXPECT_TRUE(entry.filename.endsWith(QStringLiteral(" [") + rowIds.at(i) + QStringLiteral("].mp4")));
        EXPECT_EQ(entry.projectTag, QStringLiteral("demo"));
        EXPECT_EQ(entry.sha256, QStringLiteral(""));
        EXPECT_EQ(entry.platform, QStringLiteral("YouTube"));
    }
    EXPECT_EQ(entries.at(3).displayName, QStringLiteral("AFP Video"));
    EXPECT_EQ(entries.at(1).title, QStringLiteral("Storm Surge Coastal Impact Footage"));
}

// Adds nothing to the temporary home. It only gives these tests a suite name of their own.
class DemoProjectFilesTest : public TempHomeTest
{
};

TEST_F(DemoProjectFilesTest, TimelineIsWellFormedInThePrivateFolder)
{
    const auto url = DemoProject::writeFCPXML();
    ASSERT_TRUE(url.has_value());
    const QString path = url->toLocalFile();
    // absolutePath() of the file is its parent folder, while absoluteFilePath() of the folder is
    // the folder itself, so the two sides name the same level.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(Paths::privateTempFolder()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Corvantis_demo_timeline.fcpxml"));
    // In Qt's permission flags 0x0070 holds the group bits and 0x0007 the bits for others, so the
    // mask proves that neither has any access.
    EXPECT_EQ(QFileInfo(Paths::privateTempFolder()).permissions() & 0x0077, 0)
        << "the folder is the user's own";

    const QByteArray text = readFile(path);
    QXmlStreamReader xml(text);
    QStringList assetNames, clipRefs;
    QString version, dtd, sequenceDuration;
    int formats = 0;
    // atEnd() also becomes true when the reader meets an error, so the loop ends on malformed text
    // too. The values gathered here mean something only after the hasError() check that follows.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD())
            dtd = xml.dtdName().toString();
        if (!xml.isStartElement())
            continue;
        // Reads from the element the reader currently stands on, so it has to be called before the
        // next readNext().
        const auto attr = [&xml](const char *name) { return xml.attributes().value(QLatin1String(name)).toString(); };
        if (xml.name() == QLatin1String("fcpxml"))
            version = attr("version");
        else if (xml.name() == QLatin1String("format"))
            ++formats;
        else if (xml.name() == QLatin1String("asset")) {
            assetNames << attr("name");
            EXPECT_EQ(attr("src"), QStringLiteral("file:///home/demo/Videos/Corvantis/") + attr("name"));
            EXPECT_EQ(attr("format"), QStringLiteral("r1"));
        } else if (xml.name() == QLatin1String("asset-clip"))
            clipRefs << attr("ref");
        else if (xml.name() == QLatin1String("sequence"))
            sequenceDuration = attr("duration");
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_EQ(dtd, QStringLiteral("fcpxml"));
    EXPECT_EQ(version, QStringLiteral("1.9"));
    EXPECT_EQ(formats, 1);
    EXPECT_EQ(assetNames.size(), 8);
    EXPECT_EQ(assetNames.at(6), QStringLiteral("GettyImages-2043847521-1986-Tobin-Maresca-speech.mp4"));
    // The ten clips name seven different assets, with r2 used three times and r3 twice. Eight
    // assets are declared, so at least one is listed without being placed on the timeline.
    EXPECT_EQ(clipRefs, QStringList({QStringLiteral("r3"), QStringLiteral("r2"), QStringLiteral("r5"), QStringLiteral("r4"), QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("r7"), QStringLiteral("r8"), QStringLiteral("r6"), QStringLiteral("r2")}));
    // 7500/25s is 300 seconds. The last clip starts at 7275/25s, which is 291 seconds, and lasts
    // 225/25s, which is 9, so it ends exactly where the sequence does.
    EXPECT_EQ(sequenceDuration, QStringLiteral("7500/25s"));
    EXPECT_TRUE(text.contains(
        "            <asset-clip ref=\"r2\" offset=\"7275/25s\" duration=\"225/25s\" start=\"500s\"/>\n"));

    // A second write replaces the first with the same text.
    writeFile(path, "stale");
    ASSERT_TRUE(DemoProject::writeFCPXML().has_value());
    EXPECT_EQ(readFile(path), text);
}

TEST_F(DemoProjectFilesTest, TimelineWriteFailureGivesNothing)
{
    // A folder now occupies the timeline's own file name. Because it has a child, it can be
    // neither opened as a file nor replaced by one, which forces the write to fail.
    QDir().mkpath(Paths::privateTempFolder() + QStringLiteral("/Corvantis_demo_timeline.fcpxml/x"));
    EXPECT_FALSE(DemoProject::writeFCPXML().has_value());
}

TEST_F(DemoProjectFilesTest, WithoutAPrivateFolderNoTimelineIsWritten)
{
    // The object has to stay alive for the whole test, and ready() confirms that the obstacle is
    // in place before the result of the write can mean anything.
    const NoPrivateFolder none(homePath());
    ASSERT_TRUE(none.ready());
    EXPECT_FALSE(DemoProject::writeFCPXML().has_value());
    EXPECT_EQ(QDir(none.runtimeFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Corvantis")});
}

TEST_F(DemoProjectFilesTest, RemoveDropsOnlyRowsKeyedByADemoId)
{
    // Here the demo id is only part of the title. The quoting of the title, address and file name
    // also has to survive, because kept rows are compared byte for byte.
    const QByteArray kept1 =
        "2024-01-01 10:00,ann,Ann,\"Reaction to Zq3vX9aK5m1, part 2\",\"https://a.example/v\",NA,own1,\"own1.mp4\",,\n";
    // The demo id stands in the address and in the project tag, but the video id column says own2,
    // so the row stays.
    const QByteArray kept2 =
        "2024-01-02 10:00,bob,Bob,Plain,https://b.example/v?ref=Rt3uV8sK2pL,NA,own2,own2.mp4,Rt3uV8sK2pL,\n";
    // Six fields only. The demo id sits at index 5 while the video id column is index 6, so this
    // row has no video id to match and is carried over as it is.
    const QByteArray short1 = "2024-01-03 10:00,six,fields,only,here,wX0yZ1aB2cD\n";
    const QByteArray demo1 =
        "2024-03-08 14:22,APnews,AP News,Heavy Rainfall,https://www.youtube.com/watch?v=Zq3vX9aK5m1,"
        "2024-03-07,Zq3vX9aK5m1,\"@APNews_FloodArchive [Zq3vX9aK5m1].mp4\",demo,\n";
    // The spaces around the id must not protect the row: " wX0yZ1aB2cD " is matched after
    // trimming.
    const QByteArray demo2 = "2024-03-08 14:22,x,X,T,https://x.example/y,NA, wX0yZ1aB2cD ,x.mp4,,\n";
    writeFile(library().log().csvPath(), kHeader + kept1 + demo1 + kept2 + demo2 + short1);
    // Narrowed beforehand so that the check below can tell whether the rewritten log fell back to
    // wider default permissions.
    QFile::setPermissions(library().log().csvPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QSignalSpy reloads(&AppBus::shared(), &AppBus::downloadComplete);
    DemoProject::remove(library());
    EXPECT_EQ(readFile(library().log().csvPath()), kHeader + kept1 + kept2 + short1);
    // Qt also reports separate bits for the current user. The mask leaves those out and compares
    // just the owner bits and the read bits of group and others.
    EXPECT_EQ(QFileInfo(library().log().csvPath()).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "the rewrite keeps the log owner-only";
    // The reload is queued for the event loop, not sent inside the caller's step.
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloads.count() == 1; }, kEventLimitMs));

    // Nothing left to drop: the log stays as it is and history still reloads.
    DemoProject::remove(library());
    // The bytes are the same as after the first call, so repeating the clean-up changes nothing in
    // the log.
    EXPECT_EQ(readFile(library().log().csvPath()), kHeader + kept1 + kept2 + short1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloads.count() == 2; }, kEventLimitMs));
}

TEST_F(DemoProjectFilesTest, RemoveWaitsForTheLogsLock)
{
    const QByteArray demo = "2024-03-08 14:22,x,X,T,https://x.example/y,NA,Zq3vX9aK5m1,x.mp4,,\n";
    writeFile(library().log().csvPath(), kHeader + demo);

    // Declared outside the block so that it outlives the guard. The join has to come after the
    // guard is gone, because joining while holding the lock would wait for a thread that is itself
    // waiting for that lock.
    std::thread cleanUp;
    {
        const QMutexLocker guard(&library().log().lock());
        cleanUp = std::thread([this] { DemoProject::remove(library()); });
        // A clean-up that ignored the lock would have rewritten the log by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(readFile(library().log().csvPath()), kHeader + demo);
        // An append made under the lock meanwhile must survive the clean-up.
        QFile log(library().log().csvPath());
        ASSERT_TRUE(log.open(QIODevice::Append));
        // At the end of the block the file is destroyed before the guard, being declared later, so
        // the appended row is flushed to disk before the lock is released.
        log.write("2024-03-09 10:00,a,A,T,https://a.example/v,NA,own,a.mp4,,\n");
    }
    cleanUp.join();
    // This holds only if remove() reads the log after it has taken the lock. A copy read earlier
    // would lack the appended row, and writing it back would lose that row.
    EXPECT_EQ(readFile(library().log().csvPath()), kHeader + "2024-03-09 10:00,a,A,T,https://a.example/v,NA,own,a.mp4,,\n");
}

TEST_F(DemoProjectFilesTest, RemoveCreatesNoLog)
{
    // With no log to clean, neither the CSV file nor the folder that would hold it may appear as a
    // side effect.
    QSignalSpy reloads(&AppBus::shared(), &AppBus::downloadComplete);
    DemoProject::remove(library());
    EXPECT_FALSE(QFileInfo::exists(library().log().csvPath()));
    EXPECT_FALSE(QFileInfo::exists(library().dataFolder()));
    EXPECT_EQ(reloads.count(), 1);
}
