/*
 * Checks the plain text bug report in two stages. The first tests hand BugReport::format made-up
 * facts and compare the lines, once scrubbed and once with extra details. The last test fills a
 * temporary home with settings, a log, a failure and events, and lets DiagnosticsManager gather
 * the facts itself. Many checks go by line number, so they depend on the report's fixed layout.
 */
#include "core/support/BugReport.h"

#include "core/base/BuildTimestamp.h"
#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/FailedDownloadStore.h"
#include "core/tools/BinaryManager.h"
#include "TempHome.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

// Facts with no failures and no events, for tests to add to. The paths hold a user name and
// several folders, so that scrubbing has something to remove.
BugReport::Facts plainFacts()
{
    BugReport::Facts facts;
    // The 600 milliseconds are there to be cut: the report shows 14:22:05, not 14:22:06.
    facts.generatedAt = QDateTime(QDate(2024, 3, 8), QTime(14, 22, 5, 600), Qt::UTC);
    facts.sessionID = QStringLiteral("5F0C1E2A-0000-4000-8000-000000000001");
    facts.appVersion = QStringLiteral("1.2.3");
    facts.appBuild = QStringLiteral("2024-03-01T10:00:00Z");
    facts.architecture = QStringLiteral("x86_64");
    facts.systemVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm), kernel 6.1.0");
    facts.engineVersion = QStringLiteral("2024.03.10");
    facts.enginePath = QStringLiteral("/home/ann/.local/share/Corvantis/bin/yt-dlp");
    facts.processorPath = QStringLiteral("/usr/bin/ffmpeg");
    facts.libraryPath = QStringLiteral("/media/ann/Footage/Client Work");
    facts.historyRows = 42;
    return facts;
}

// Time, level and category are fixed, so the expected event lines share one beginning. The details
// are what a scrubbed report may show, and the extra ones come in when extra details are asked
// for.
DiagnosticsEventMemory event(const QString &message, const QMap<QString, QString> &details = {},
                             const QMap<QString, QString> &extra = {},
                             const std::optional<QString> &operationID = std::nullopt)
{
    DiagnosticsEventMemory memory;
    memory.persisted.timestamp = QStringLiteral("2024-03-08T14:00:00Z");
    memory.persisted.level = DiagnosticsLevel::Warning;
    memory.persisted.category = DiagnosticsCategory::Download;
    memory.persisted.message = message;
    memory.persisted.details = details;
    memory.persisted.operationID = operationID;
    memory.extraDetails = extra;
    return memory;
}

QStringList reportLines(const BugReport::Facts &facts, bool extra)
{
    return BugReport::format(facts, extra).split(QLatin1Char('\n'));
}

} // namespace

TEST(BugReport, EmptyReportHasExactlyTheFixedLines)
{
    BugReport::Facts facts = plainFacts();
    // An empty build shows up as a question mark.
    facts.appBuild.clear();
    // Scrubbed paths shrink to their last part, so the library's parent folders and the user name
    // are gone. The ffmpeg line says "(unknown)" because the facts give it a path but no version.
    const QStringList expected = {
        QStringLiteral("Corvantis bug report"),
        QStringLiteral("generated: 2024-03-08T14:22:05Z"),
        QStringLiteral("session: 5F0C1E2A-0000-4000-8000-000000000001"),
        QStringLiteral("app: 1.2.3 (build ?)"),
        QStringLiteral("system: x86_64 | Debian GNU/Linux 12 (bookworm), kernel 6.1.0"),
        QStringLiteral("---"),
        QStringLiteral("tools:"),
        QStringLiteral("  yt-dlp: 2024.03.10 @ yt-dlp"),
        QStringLiteral("  ffmpeg: (unknown) @ ffmpeg"),
        QStringLiteral("---"),
        QStringLiteral("library:"),
        QStringLiteral("  path: Client Work"),
        QStringLiteral("  history rows: 42"),
        QStringLiteral("---"),
        QStringLiteral("recent failures:"),
        QStringLiteral("  none"),
        QStringLiteral("---"),
        QStringLiteral("recent diagnostics:"),
        QStringLiteral("  (empty)"),
    };
    EXPECT_EQ(reportLines(facts, false), expected);
    EXPECT_FALSE(BugReport::format(facts, false).endsWith(u'\n'));

    const QStringList full = reportLines(facts, true);
    // Extra details add no lines here; they change what stands in the lines for the two tools and
    // the library path.
    ASSERT_EQ(full.size(), 19);
    EXPECT_EQ(full.at(7), QStringLiteral("  yt-dlp: 2024.03.10 @ /home/ann/.local/share/Corvantis/bin/yt-dlp"));
    EXPECT_EQ(full.at(8), QStringLiteral("  ffmpeg: (unknown) @ /usr/bin/ffmpeg"));
    EXPECT_EQ(full.at(11), QStringLiteral("  path: /media/ann/Footage/Client Work"));
}

TEST(BugReport, FailuresAreScrubbedUnlessExtraDetailsAreIncluded)
{
    BugReport::Facts facts = plainFacts();
    // Appended newest first, from day 8 down to day 1, which is three more than the report shows.
    for (int i = 8; i >= 1; --i) {
        facts.failures.append({QStringLiteral("2024-03-0%1 10:00").arg(i),
                               QStringLiteral("https://Media.Example.com/u/ann/clip%1.MP4?sig=secret").arg(i),
                               QStringLiteral("ERROR: saving /home/ann/Videos/x%1.part failed\n"
                                              "see https://help.example.org/a/b")
                                   .arg(i)});
    }

    const QStringList scrubbed = reportLines(facts, false);
    const qsizetype first = scrubbed.indexOf(QStringLiteral("recent failures:")) + 1;
    // The address is cut to its host and file extension, both in small letters, so the user folder
    // and the query disappear. Inside the message a local path keeps its last part and a web
    // address its host and path become the host alone. The line break in the message survives, and
    // the second line is not indented.
    EXPECT_EQ(scrubbed.mid(first, 3),
              QStringList({QStringLiteral("  [2024-03-08 10:00] media.example.com [.mp4] \u2014 ERROR: saving x8.part failed"),
                           QStringLiteral("see help.example.org"),
                           QStringLiteral("  [2024-03-07 10:00] media.example.com [.mp4] \u2014 ERROR: saving x7.part failed")}));
    // Five failures of two lines take offsets 0 to 9, so the divider stands at offset 10.
    EXPECT_EQ(scrubbed.at(first + 10), QStringLiteral("---")) << "the five newest failures, two lines each";
    EXPECT_FALSE(scrubbed.join(u'\n').contains(QStringLiteral("secret")));
    EXPECT_FALSE(scrubbed.join(u'\n').contains(QStringLiteral("/home/")));

    const QStringList full = reportLines(facts, true);
    EXPECT_EQ(full.mid(first, 2),
              QStringList({QStringLiteral("  [2024-03-08 10:00] https://Media.Example.com/u/ann/clip8.MP4?sig=secret \u2014 "
                           "ERROR: saving /home/ann/Videos/x8.part failed"),
                           QStringLiteral("see https://help.example.org/a/b")}));
    // Day 3 is the sixth newest and must be missing with extra details as well: they widen the
    // text, not the number of failures.
    EXPECT_FALSE(full.join(u'\n').contains(QStringLiteral("2024-03-03 10:00")));
}

TEST(BugReport, EventsShowScrubbedOrMergedDetails)
{
    BugReport::Facts facts = plainFacts();
    // The first event has "url" and "a" on both sides with different values, and an empty "phase".
    // The second has nothing but extra details, one of them empty.
    facts.events = {
        event(QStringLiteral("download item started"), {{QStringLiteral("url"), QStringLiteral("example.com")}, {QStringLiteral("phase"), QStringLiteral("")}, {QStringLiteral("a"), QStringLiteral("1")}},
              {{QStringLiteral("url"), QStringLiteral("https://example.com/watch?v=1")}, {QStringLiteral("path"), QStringLiteral("/home/ann/x.mp4")}, {QStringLiteral("a"), QStringLiteral("")}},
              QStringLiteral("1A2B3C4D-5E6F-4000-8000-000000000002")),
        event(QStringLiteral("only extra"), {}, {{QStringLiteral("error"), QStringLiteral("raw text")}, {QStringLiteral("empty"), QStringLiteral("")}}),
    };

    const QStringList scrubbed = reportLines(facts, false);
    const qsizetype first = scrubbed.indexOf(QStringLiteral("recent diagnostics:")) + 1;
    // Details come in key order and empty ones are skipped, so "phase" is missing. The operation
    // id is cut to its first eight characters, and an event without one has no "op=" at all.
    EXPECT_EQ(scrubbed.mid(first),
              QStringList({QStringLiteral("  [2024-03-08T14:00:00Z] [warning] [download] op=1A2B3C4D: download item started"),
                           QStringLiteral("    a: 1"),
                           QStringLiteral("    url: example.com"),
                           QStringLiteral("  [2024-03-08T14:00:00Z] [warning] [download]: only extra")}));

    // When merged, the extra value replaces the plain one, as for "url", but an empty extra value
    // does not: "a" stays 1.
    EXPECT_EQ(reportLines(facts, true).mid(first),
              QStringList({QStringLiteral("  [2024-03-08T14:00:00Z] [warning] [download] op=1A2B3C4D: download item started"),
                           QStringLiteral("    a: 1"),
                           QStringLiteral("    path: /home/ann/x.mp4"),
                           QStringLiteral("    url: https://example.com/watch?v=1"),
                           QStringLiteral("  [2024-03-08T14:00:00Z] [warning] [download]: only extra"),
                           QStringLiteral("    error: raw text")}));
}

TEST(BugReport, OnlyTheLast80EventsAreShown)
{
    BugReport::Facts facts = plainFacts();
    // One more than the limit, so exactly event 1 has to fall out.
    for (int i = 1; i <= 81; ++i)
        facts.events.append(event(QStringLiteral("event %1").arg(i)));
    const QStringList lines = reportLines(facts, false);
    const qsizetype first = lines.indexOf(QStringLiteral("recent diagnostics:")) + 1;
    // These events have no details and take one line each, so the line count is the event count.
    ASSERT_EQ(lines.size() - first, 80);
    EXPECT_TRUE(lines.at(first).endsWith(QStringLiteral(": event 2")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(": event 81")));
}

class BugReportCollectTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The manager is shared by the whole process, so events from earlier tests would otherwise
        // count towards the last 80.
        DiagnosticsManager::shared().clear();
        // An empty system root hides the machine's own tools.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("no-system")));
    }
    // Puts the static system root back and flushes the manager before the base class ends the
    // temporary home.
    void TearDown() override
    {
        BinaryManager::setSystemRoot({});
        DiagnosticsManager::shared().flush();
        TempHomeTest::TearDown();
    }
};

TEST_F(BugReportCollectTest, GathersTheLibraryToolsFailuresAndLastEvents)
{
    settings().setDownloadFolderPath(homePath(QStringLiteral("Footage/Client Work")));
    // The cached version is what the tools section will show, so no yt-dlp has to be present or
    // run.
    BinaryManager::cacheVersion(settings(), QStringLiteral("2024.03.10"), QStringLiteral("yt-dlp"));
    // A header and two rows; the report should count the rows alone and say 2.
    writeFile(library().log().csvPath(),
              QByteArray(CSVLogger::header.data(), CSVLogger::header.size())
                  + "\n2024-01-01 10:00,a,\"A\",\"T\",\"https://a.example/v\",NA,id1,\"a.mp4\",,\n"
                    "2024-01-02 10:00,b,\"B\",\"T\",\"https://b.example/v\",NA,id2,\"b.mp4\",,\n");
    // Both the address and the message carry something to scrub: a folder and a token in one, the
    // home path in the other.
    FailedDownloadStore::log(QStringLiteral("https://cdn.example.net/private/clip.webm?token=1"),
                             QStringLiteral("HTTP 403 for ") + homePath(QStringLiteral("x.part")));
    for (int i = 1; i <= 85; ++i) {
        // The same key is given twice, with the bare name as the plain detail and the full path as
        // the extra one, so the two reports must differ in this line.
        DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Library,
                                         QStringLiteral("event %1").arg(i), {{QStringLiteral("file"), QStringLiteral("x.mp4")}},
                                         {{QStringLiteral("file"), homePath(QStringLiteral("x.mp4"))}});
    }

    const QStringList scrubbed = DiagnosticsManager::shared().buildBugReport(library(), false).split(u'\n');
    EXPECT_EQ(scrubbed.at(0), QStringLiteral("Corvantis bug report"));
    EXPECT_EQ(scrubbed.at(2), QStringLiteral("session: ") + DiagnosticsManager::shared().sessionID());
    EXPECT_EQ(scrubbed.at(3), QStringLiteral("app: %1 (build %2)").arg(QStringLiteral(CORVANTIS_VERSION), buildTimestampUtc()));
    // What follows the bar depends on the machine, so the check stops there.
    EXPECT_TRUE(scrubbed.at(4).startsWith(QStringLiteral("system: ") + QSysInfo::currentCpuArchitecture() + QStringLiteral(" | ")));
    EXPECT_EQ(scrubbed.at(7), QStringLiteral("  yt-dlp: 2024.03.10 @ yt-dlp"));
    EXPECT_EQ(scrubbed.at(8), QStringLiteral("  ffmpeg: (unknown) @ ffmpeg"));
    EXPECT_EQ(scrubbed.at(11), QStringLiteral("  path: Client Work"));
    EXPECT_EQ(scrubbed.at(12), QStringLiteral("  history rows: 2"));
    // The failure is stamped with the time of the run, so the line is compared from the closing
    // bracket on.
    EXPECT_TRUE(scrubbed.at(15).endsWith(QStringLiteral("] cdn.example.net [.webm] \u2014 HTTP 403 for x.part")))
        << scrubbed.at(15).toStdString();
    // The failure's own event and events 1 to 5 have scrolled out of the last 80.
    const qsizetype events = scrubbed.indexOf(QStringLiteral("recent diagnostics:")) + 1;
    // 80 events of two lines each, the event itself and its "file" detail, make 160.
    ASSERT_EQ(scrubbed.size() - events, 160);
    EXPECT_TRUE(scrubbed.at(events).endsWith(QStringLiteral("[info] [library]: event 6")));
    EXPECT_EQ(scrubbed.at(events + 1), QStringLiteral("    file: x.mp4"));
    EXPECT_TRUE(scrubbed.last().startsWith(QStringLiteral("    file: ")));
    // A sweep over the whole report, in case the home path slipped into a line that is not checked
    // by itself.
    EXPECT_FALSE(scrubbed.join(u'\n').contains(homePath()));

    // Built from the same state. The sections before the events keep their length, so the index
    // found in the scrubbed report is used again below.
    const QStringList full = DiagnosticsManager::shared().buildBugReport(library(), true).split(u'\n');
    EXPECT_EQ(full.at(7), QStringLiteral("  yt-dlp: 2024.03.10 @ ") + BinaryManager::binDir() + QStringLiteral("/yt-dlp"));
    EXPECT_EQ(full.at(11), QStringLiteral("  path: ") + homePath(QStringLiteral("Footage/Client Work")));
    EXPECT_TRUE(full.at(15).contains(QStringLiteral("https://cdn.example.net/private/clip.webm?token=1 \u2014 HTTP 403 for ")
                                     + homePath(QStringLiteral("x.part"))));
    EXPECT_EQ(full.at(events + 1), QStringLiteral("    file: ") + homePath(QStringLiteral("x.mp4")));
}
