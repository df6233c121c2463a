/*
 * Presses the diagnostics pane's buttons and checks the clipboard, the saved file, the log files,
 * the settings and the status line. The fixture logs one failure and one event before the pane
 * opens, so that a report has both to show. Copying and saving end with the presenter's
 * reportHandled signal, which the tests wait for, while clearing and resetting are checked
 * straight after the click. The diagnostics manager is shared by the whole process, so it is
 * emptied before and after each test.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/base/ErrorLogger.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/Library.h"
#include "ui/settings/DiagnosticsPanePresenter.h"
#include "ui/settings/DiagnosticsSettingsView.h"
#include "ui/widgets/FileDialogs.h"

#include "TempHome.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The two addresses differ in host and extension so that each can be recognised in a report: the
// failure shortens to cdn.example.com [.mp4], the event to videos.example.org [.webm].
const QString kFailedURL = QStringLiteral("https://cdn.example.com/media/clip.mp4?token=secret");
const QString kEventURL = QStringLiteral("https://videos.example.org/watch/intro.webm?sig=abc");

// A log seeded with a failure and an event that name a file in the home folder and web
// addresses with their paths and queries.
class DiagnosticsPaneTest : public TempHomeTest
{
protected:
    // Clearing comes before seeding, as the shared manager may still hold events from an earlier
    // test. The failure has the home path inside its message text and the event has it as a field,
    // so both ways for a path to get into a report are covered.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        DiagnosticsManager::shared().clear();
        homeFile = homePath(QStringLiteral("Videos/Corvantis/intro [abc123].mp4"));
        FailedDownloadStore::log(kFailedURL, QStringLiteral("HTTP Error 403 while writing ") + homeFile);
        // The first list holds the shortened forms, the second the full path and address, which
        // show up in a report only with extra details on.
        DiagnosticsManager::shared().log(DiagnosticsLevel::Warning, DiagnosticsCategory::Download, QStringLiteral("seeded event"),
                                         {{QStringLiteral("file"), DiagnosticsScrubber::fileSummary(homeFile)},
                                          {QStringLiteral("url"), DiagnosticsScrubber::urlSummary(kEventURL)}},
                                         {{QStringLiteral("file"), homeFile}, {QStringLiteral("url"), kEventURL}});
        pane = std::make_unique<DiagnosticsSettingsView>(new DiagnosticsPanePresenter(library(), settings(), DiagnosticsManager::shared()));
        pane->show();
    }
    // The pane goes first because its presenter was built on the library, the settings and the
    // shared manager, which are cleared or taken down after it.
    void TearDown() override
    {
        pane.reset();
        DiagnosticsManager::shared().clear();
        TempHomeTest::TearDown();
    }

    DiagnosticsPanePresenter &model() const { return *pane->presenter(); }
    void click(const char *name) const
    {
        QTest::mouseClick(pane->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    }
    // Clicks and waits until the report is on the clipboard or in its file.
    void clickAndWait(const char *name) const
    {
        // The spy has to exist before the click, or a report handled during the click would go
        // unseen. A failed ASSERT leaves only this helper, so the calling test still runs on.
        QSignalSpy handled(&model(), &DiagnosticsPanePresenter::reportHandled);
        click(name);
        // The click may already have let the report arrive.
        ASSERT_TRUE(!handled.isEmpty() || handled.wait(kEventLimitMs));
    }
    // Besides returning the text, this sets the status line to "bug report copied". Later tests
    // use that as a known line which another action must leave alone or replace.
    QString copied() const
    {
        clickAndWait("copyReport");
        return QGuiApplication::clipboard()->text();
    }
    QLabel *status() const { return pane->findChild<QLabel *>(QStringLiteral("copyStatus")); }
    // The report without its time line, which differs between two builds.
    static QString timeless(QString report)
    {
        // The multiline option lets ^ match at the start of any line, and the dot stops at the
        // line's end, so just that one line goes together with its break.
        return report.remove(QRegularExpression(QStringLiteral("^generated: .*\\n"), QRegularExpression::MultilineOption));
    }

    QString homeFile;
    std::unique_ptr<DiagnosticsSettingsView> pane;
};

TEST_F(DiagnosticsPaneTest, CopyScrubsHomePathsAndAddressesUnlessExtraDetailsAreOn)
{
    EXPECT_TRUE(status()->isHidden());
    const QString scrubbed = copied();
    EXPECT_TRUE(scrubbed.startsWith(QLatin1String("Corvantis bug report\n")));
    // Checks for the home folder itself, which covers the failure's message as well as the event's
    // file field.
    EXPECT_FALSE(scrubbed.contains(homePath())) << scrubbed.toStdString();
    EXPECT_FALSE(scrubbed.contains(QLatin1String("/media/clip.mp4")));
    EXPECT_FALSE(scrubbed.contains(QLatin1String("token=secret")));
    EXPECT_FALSE(scrubbed.contains(QLatin1String("/watch/intro.webm")));
    EXPECT_TRUE(scrubbed.contains(QLatin1String("cdn.example.com [.mp4]")));
    EXPECT_TRUE(scrubbed.contains(QLatin1String("videos.example.org [.webm]")));
    EXPECT_TRUE(scrubbed.contains(QLatin1String("seeded event")));
    EXPECT_EQ(status()->text(), QStringLiteral("bug report copied"));
    EXPECT_FALSE(status()->isHidden());

    // The box writes the setting and the next copy follows it. Nothing is logged again: the full
    // values were stored from the start, and the setting decides at report time whether they are
    // shown.
    pane->findChild<QCheckBox *>(QStringLiteral("includeExtraDetails"))->click();
    EXPECT_TRUE(settings().diagnosticsIncludeExtraDetails());
    const QString full = copied();
    EXPECT_TRUE(full.contains(kFailedURL));
    EXPECT_TRUE(full.contains(kEventURL));
    EXPECT_TRUE(full.contains(homeFile));
}

TEST_F(DiagnosticsPaneTest, SaveWritesExactlyTheReportAndACancelledDialogWritesNothing)
{
    const QString target = homePath(QStringLiteral("reports/Corvantis-bug-report.txt"));
    QDir().mkpath(QFileInfo(target).absolutePath());

    // Sets the answer for the next file dialog, nullopt for a cancel and a path for a choice, so
    // it is set anew before each press of the save button.
    FileDialogs::setNextAnswerForTesting(std::nullopt);
    // A plain click, because clickAndWait() would fail where no report is handled.
    click("saveReport");
    drainSharedPool(); // a save would have ended by now
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(status()->isHidden());

    // Saving must replace the file as a whole; anything left over from this text would make the
    // comparison below fail.
    writeFile(target, "an older report that is longer than anything");
    FileDialogs::setNextAnswerForTesting(target);
    clickAndWait("saveReport");
    EXPECT_EQ(status()->text(), QStringLiteral("bug report saved"));
    const QString saved = QString::fromUtf8(readFile(target));
    // The expected report is built after the saved one, so their time lines can differ and are
    // taken out of both. The false leaves extra details off, as in the pane.
    EXPECT_EQ(timeless(saved), timeless(DiagnosticsManager::shared().buildBugReport(library(), false)));

    // A cancel keeps the line of the last action.
    FileDialogs::setNextAnswerForTesting(std::nullopt);
    click("saveReport");
    drainSharedPool(); // a save would have ended by now
    EXPECT_EQ(status()->text(), QStringLiteral("bug report saved"));
}

// Clearing empties the events and deletes both log files. The failures are kept apart from them,
// so the failed address still appears in the next report, in its short form.
TEST_F(DiagnosticsPaneTest, AfterClearACopyListsNoEventsButStillTheFailures)
{
    ErrorLogger::log(QStringLiteral("an older problem"));
    // Brings the entry to disk, so that the file's absence further down means that clearing
    // deleted it.
    ErrorLogger::flush();
    ASSERT_TRUE(QFileInfo::exists(ErrorLogger::logPath()));
    copied();
    click("clearLogs");
    EXPECT_EQ(status()->text(), QStringLiteral("diagnostics cleared"));
    EXPECT_FALSE(QFileInfo::exists(ErrorLogger::logPath()));
    EXPECT_FALSE(QFileInfo::exists(DiagnosticsManager::logPath()));

    const QString report = copied();
    EXPECT_TRUE(report.contains(QLatin1String("recent diagnostics:\n  (empty)"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("seeded event")));
    EXPECT_TRUE(report.contains(QLatin1String("cdn.example.com [.mp4]")));
}

// Each round blocks one of the two logs. The earlier status line must stay in both, so a single
// log that cannot be deleted is enough to withhold "diagnostics cleared".
TEST_F(DiagnosticsPaneTest, ALogThatCannotBeDeletedKeepsTheLine)
{
    const std::pair<const char *, QString> logs[] = {{"error log", ErrorLogger::logPath()},
                                                     {"diagnostics log", DiagnosticsManager::logPath()}};
    for (const auto &[name, path] : logs) {
        SCOPED_TRACE(name);
        DiagnosticsManager::shared().flush();
        QFile::remove(path);
        // A folder with something in it stands where the file was: no removal takes it away.
        writeFile(path + QStringLiteral("/kept"), "x");
        copied();
        click("clearLogs");
        EXPECT_EQ(status()->text(), QStringLiteral("bug report copied"));
        // Takes the obstacle away again, so the second round fails because of its own log and not
        // the first one's.
        QDir(path).removeRecursively();
    }
}

// The reset has to remove the keys, not write default values into them. With no key stored the
// lookup reads as enabled, although it was switched off just before.
TEST_F(DiagnosticsPaneTest, ResetRemovesBothConsentKeysAndLeavesTheLine)
{
    settings().setAutoYouTubeLookupAsked(true);
    settings().setAutoYouTubeLookupEnabled(false);
    copied();
    click("resetConsent");
    EXPECT_FALSE(settings().contains(Defaults::Key::AutoYouTubeLookupAsked));
    EXPECT_FALSE(settings().contains(Defaults::Key::AutoYouTubeLookupEnabled));
    EXPECT_TRUE(settings().autoYouTubeLookupEnabled());
    EXPECT_EQ(status()->text(), QStringLiteral("bug report copied"));
}

} // namespace
