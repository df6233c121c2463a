/*
 * Puts small shell scripts where FFmpeg and yt-dlp are looked for, then reads what the settings
 * pane says about them. A typical test lays out its tool copies, calls shownPane, whose show
 * starts the probes, and then settle, which runs the event loop until they have answered. Whether
 * a tool is present can be read straight after a refresh, but versions and encoders reported by
 * the tools can be compared only after settle. The fake system root and the probe timeout outlive
 * a single test, so the fixture puts them back at the end.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/tools/BinaryManager.h"
#include "ui/settings/AdvancedPanePresenter.h"
#include "ui/settings/AdvancedSettingsView.h"

#include "TempHome.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using ToolStatus::Advice;

// These texts are compared whole with the proxy and source labels, so a change of wording in the
// pane has to be made here as well.
const QString kLibx264 = QStringLiteral("video proxies use H.264 (libx264) on this machine");
const QString kVideoToolbox = QStringLiteral("video proxies use H.264 via Apple VideoToolbox on this machine");
const QString kCompatibility = QStringLiteral("video proxies use compatibility mode (MPEG-4) on this machine");
const QString kNoEncoder = QStringLiteral("this FFmpeg does not advertise a supported video proxy encoder");
const QString kManagedLine = QStringLiteral("managed automatically by Corvantis");
const QString kSystemLine = QStringLiteral("using system FFmpeg - updates happen outside Corvantis");

// The tools live under a fake system root and in the temporary home's tool folder; the real ones
// stay hidden unless a test points the root back at the real system.
class AdvancedPaneTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // homePath needs the temporary home, so the base class is set up first. The folder starts
        // empty, which means that no system tool is found until a test writes one.
        root = homePath(QStringLiteral("system"));
        QDir().mkpath(root);
        BinaryManager::setSystemRoot(root);
    }
    void TearDown() override
    {
        // The pane goes first because its presenter was built on this test's settings and may
        // still be probing tools under the root. The base class then takes the home down last.
        pane.reset();
        BinaryManager::setSystemRoot(QString());
        ToolLocator::setProbeTimeoutForTesting(std::chrono::milliseconds(0));
        TempHomeTest::TearDown();
    }

    // A media processor that answers "-version" with its version line and "-encoders" with a
    // list holding the given video encoders (and an audio one that never counts).
    QString fakeFFmpeg(const QString &path, const QStringList &videoEncoders, const QString &version = QStringLiteral("6.1-fake")) const
    {
        // The list copies the layout of FFmpeg's own encoder output: a header, a ruler, then one
        // line per encoder with its flags, name and description. With {"libx264"} the video line
        // reads " V....D libx264  the libx264 encoder".
        QByteArray list = "Encoders:\n V..... = Video\n A..... = Audio\n ------\n";
        for (const QString &encoder : videoEncoders)
            list += " V....D " + encoder.toUtf8() + "  the " + encoder.toUtf8() + " encoder\n";
        list += " A....D aac  AAC\n";
        // The script chooses its answer by the first argument alone, and any other argument gives
        // no output. The quoted 'LIST' marker keeps the shell from expanding anything in the
        // encoder list.
        return executable(path, "#!/bin/sh\ncase \"$1\" in\n-version) echo 'ffmpeg version " + version.toUtf8()
                                    + " Copyright (c) the authors';;\n-hide_banner) cat <<'LIST'\n" + list
                                    + "LIST\n;;\nesac\n");
    }
    QString executable(const QString &path, const QByteArray &script) const
    {
        writeFile(path, script);
        // Adds the owner's execute bit to whatever permissions the new file already has. Without
        // it the locator would treat the copy as a tool that cannot run.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    QString systemPath(const char *relative) const { return root + QLatin1String(relative); }

    // Builds a new pane and replaces the previous one, so a reference returned by an earlier call
    // must not be used after the next. Tools that the first refresh should see have to be in place
    // before this call.
    AdvancedPanePresenter &shownPane()
    {
        pane = std::make_unique<AdvancedSettingsView>(new AdvancedPanePresenter(settings()));
        pane->show(); // comes into view: refreshes
        return *pane->presenter();
    }
    // Waits until the probes have answered.
    static void settle(AdvancedPanePresenter &model)
    {
        // qWaitFor keeps processing events, which lets the probe results reach the presenter. A
        // timeout marks the test as failed but does not end it, so the checks after it still run.
        EXPECT_TRUE(QTest::qWaitFor([&model] { return !model.isProbing(); }, kEventLimitMs));
    }
    // The name must be the object name of a label inside the pane. findChild gives null for an
    // unknown name, and the callers use the result without a check.
    QLabel *label(const char *name) const { return pane->findChild<QLabel *>(QLatin1String(name)); }
    QString statusText(const char *name) const
    {
        // The lookup takes two steps because both the FFmpeg and the engine status widgets hold a
        // label called statusText. Searching the pane directly could return the wrong one.
        return pane->findChild<QWidget *>(QLatin1String(name))->findChild<QLabel *>(QStringLiteral("statusText"))->text();
    }
    QPushButton *copyButton(const char *row) const
    {
        // The install and update rows each have a button named copy, so the row is found first and
        // the button within it.
        return pane->findChild<QWidget *>(QLatin1String(row))->findChild<QPushButton *>(QStringLiteral("copy"));
    }

    QString root;
    std::unique_ptr<AdvancedSettingsView> pane;
};

TEST_F(AdvancedPaneTest, EachFFmpegLocationGivesItsSourceVersionProxyLineDateAndAdvice)
{
    // One layout of tool copies with the texts expected from it. When a case has both a managed
    // and a system copy, both scripts get the same encoder list.
    struct Case
    {
        const char *name;
        bool managed;           // a copy in the tool folder
        const char *systemCopy; // a copy under the system root, or none
        QStringList encoders;
        QString sourceLine;
        QString proxyLine;
        const char *datePrefix;
        Advice advice;
    };
    // The first two rows show that libx264 is named ahead of the platform encoder when both are
    // listed. The third shows that a system copy wins over a managed one, and that MPEG-4 serves
    // as the fallback. In the last, prores alone does not count as a proxy encoder.
    const Case cases[] = {
        {"managed only, both H.264 encoders", true, nullptr, {QStringLiteral("h264_videotoolbox"), QStringLiteral("libx264"), QStringLiteral("mpeg4")}, kManagedLine,
         kLibx264, "managed binary updated ", Advice::None},
        {"managed only, only the platform encoder", true, nullptr, {QStringLiteral("h264_videotoolbox")}, kManagedLine, kVideoToolbox,
         "managed binary updated ", Advice::None},
        {"system package beside the managed copy", true, "/usr/bin/ffmpeg", {QStringLiteral("mpeg4"), QStringLiteral("prores")}, kSystemLine,
         kCompatibility, "binary modified ", Advice::Upgrade},
        {"local system build, no proxy encoder", false, "/usr/local/bin/ffmpeg", {QStringLiteral("prores")}, kSystemLine, kNoEncoder,
         "binary modified ", Advice::Upgrade},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Copies left from the previous case would still be found, so both places are emptied
        // before the new ones are written.
        QDir(root).removeRecursively();
        QDir(BinaryManager::binDir()).removeRecursively();
        // Each case installs its own copy: the last one's pin would refuse it.
        QDir(BinaryManager::hashDir()).removeRecursively();
        QDir().mkpath(root);
        // The system copy is written second and overwrites the expected path. A case with both
        // copies therefore expects /usr/bin/ffmpeg under the root, not the managed file.
        QString expectedPath;
        if (c.managed)
            expectedPath = fakeFFmpeg(BinaryManager::managedFFmpegPath(), c.encoders);
        if (c.systemCopy)
            expectedPath = fakeFFmpeg(systemPath(c.systemCopy), c.encoders);

        AdvancedPanePresenter &model = shownPane();
        settle(model);
        EXPECT_EQ(model.ffmpegResolvedPath(), expectedPath);
        EXPECT_EQ(statusText("ffmpegStatus"), QStringLiteral("ready"));
        EXPECT_EQ(label("sourceLine")->text(), c.sourceLine);
        EXPECT_EQ(label("versionLine")->text(), QStringLiteral("version 6.1-fake"));
        EXPECT_EQ(label("proxyLine")->text(), c.proxyLine);
        // Only the start of the line is compared, since the rest depends on when this run wrote
        // the file.
        EXPECT_TRUE(label("dateLine")->text().startsWith(QLatin1String(c.datePrefix))) << label("dateLine")->text().toStdString();
        EXPECT_EQ(label("pathLine")->text(), expectedPath);
        EXPECT_TRUE(label("needLine")->isHidden());
        EXPECT_EQ(model.advice(), c.advice);
        // isHidden looks at the widget's own hidden state and not at its parents, so the check
        // holds even if the pane itself is not on the screen.
        EXPECT_EQ(!pane->findChild<QWidget *>(QStringLiteral("updateAdvice"))->isHidden(), c.advice == Advice::Upgrade);
        EXPECT_TRUE(pane->findChild<QWidget *>(QStringLiteral("installRow"))->isHidden());
    }
}

TEST_F(AdvancedPaneTest, NoFFmpegReadsNotFoundOffersTheInstallCommandAndStartsNoProcess)
{
    AdvancedPanePresenter &model = shownPane();
    // There is no settle here on purpose: with no file to run, the pane must be finished as soon
    // as it has been shown.
    EXPECT_FALSE(model.isProbing());
    EXPECT_TRUE(model.ffmpegResolvedPath().isEmpty());
    EXPECT_EQ(statusText("ffmpegStatus"), QStringLiteral("not found"));
    EXPECT_FALSE(label("needLine")->isHidden());
    for (const char *hidden : {"sourceLine", "versionLine", "proxyLine", "dateLine", "pathLine"})
        EXPECT_TRUE(label(hidden)->isHidden()) << hidden;
    EXPECT_EQ(model.advice(), Advice::Install);
    QWidget *installRow = pane->findChild<QWidget *>(QStringLiteral("installRow"));
    EXPECT_FALSE(installRow->isHidden());
    EXPECT_EQ(installRow->findChild<QLabel *>(QStringLiteral("command"))->text(), QStringLiteral("sudo apt install ffmpeg"));
}

TEST_F(AdvancedPaneTest, TheEngineIsInstalledOnlyWhenTheOneThatWouldRunIsExecutable)
{
    // A tool-folder copy that cannot run, nothing else.
    writeFile(BinaryManager::managedYtdlpPath(), "#!/bin/sh\n");
    // Read and write only, so the file exists but lacks the execute bit. This separates "is there"
    // from "can run".
    QFile::setPermissions(BinaryManager::managedYtdlpPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    BinaryManager::cacheVersion(settings(), QStringLiteral("2024.08.06"), QStringLiteral("yt-dlp"));
    AdvancedPanePresenter &model = shownPane();
    EXPECT_FALSE(model.ytdlpInstalled());
    EXPECT_EQ(statusText("engineStatus"), QStringLiteral("not installed"));
    // The cached version still names the release it came from.
    EXPECT_EQ(label("engineLine")->text(), QStringLiteral("github.com/yt-dlp/yt-dlp · 2024.08.06"));

    // The system's engine runs in its place: the line names it and the version it reports, not
    // the tool folder's cached one.
    executable(systemPath("/usr/bin/yt-dlp"), "#!/bin/sh\necho 2023.03.04\n");
    QTest::mouseClick(pane->findChild<QPushButton *>(QStringLiteral("checkAgain")), Qt::LeftButton);
    // Checked before settle: being installed depends on the file, while the version in the line
    // below needs the probe's answer.
    EXPECT_TRUE(model.ytdlpInstalled());
    EXPECT_EQ(statusText("engineStatus"), QStringLiteral("installed"));
    settle(model);
    EXPECT_EQ(label("engineLine")->text(),
              QStringLiteral("using system yt-dlp · 2023.03.04 - updates happen outside Corvantis; update core "
                             "installs Corvantis's own copy"));

    // The tool folder's copy that runs says its own version, whatever was cached.
    executable(BinaryManager::managedYtdlpPath(), "#!/bin/sh\necho 2024.09.01\n");
    model.refreshToolStatus();
    settle(model);
    EXPECT_EQ(label("engineLine")->text(), QStringLiteral("github.com/yt-dlp/yt-dlp · 2024.09.01"));

    // With the cached version and both copies gone, no version is left to name, and the line falls
    // back to its general text without any waiting.
    settings().remove(Defaults::Key::CachedToolVersion, QStringLiteral("yt-dlp"));
    QFile::remove(BinaryManager::managedYtdlpPath());
    QFile::remove(systemPath("/usr/bin/yt-dlp"));
    model.refreshToolStatus();
    EXPECT_EQ(label("engineLine")->text(), QStringLiteral("pulls directly from github.com/yt-dlp/yt-dlp"));
}

TEST_F(AdvancedPaneTest, AnFFmpegThatNeverEndsLeavesTheGuiFreeAndAdvertisesNothing)
{
    // Long enough that the pane shows within it on a loaded machine.
    ToolLocator::setProbeTimeoutForTesting(std::chrono::milliseconds(3000));
    // Prints half a version line, then hangs.
    executable(systemPath("/usr/bin/ffmpeg"), "#!/bin/sh\nprintf 'ffmpeg version 9'\nexec sleep 60\n");
    // The pane shows while the probe still runs: nothing waited for it.
    AdvancedPanePresenter &model = shownPane();
    EXPECT_TRUE(model.isProbing());
    // The status says ready although the probe has not answered, because it rests on finding an
    // executable file.
    EXPECT_EQ(statusText("ffmpegStatus"), QStringLiteral("ready"));

    bool ticked = false;
    // The timer can fire only if the event loop keeps running during the probe. A blocking wait
    // would leave ticked false.
    QTimer::singleShot(50, pane.get(), [&ticked] { ticked = true; });
    settle(model);
    EXPECT_TRUE(ticked);
    // The half line "ffmpeg version 9" must not be taken for a version, so a probe that timed out
    // leaves it empty and the label hidden.
    EXPECT_TRUE(model.ffmpegVersion().isEmpty());
    EXPECT_TRUE(label("versionLine")->isHidden());
    EXPECT_EQ(label("proxyLine")->text(), kNoEncoder);
}

TEST_F(AdvancedPaneTest, AnOvertakenProbeIsDropped)
{
    // A slow copy first; then one in a place the locator prefers.
    executable(systemPath("/usr/local/bin/ffmpeg"), "#!/bin/sh\nsleep 1\necho 'ffmpeg version old'\n");
    AdvancedPanePresenter &model = shownPane();
    fakeFFmpeg(systemPath("/usr/bin/ffmpeg"), {QStringLiteral("libx264")}, QStringLiteral("new"));
    model.refreshToolStatus();
    settle(model);
    // The first probe's answer arrives after the second's and must not replace it.
    drainSharedPool();
    EXPECT_EQ(model.ffmpegVersion(), QStringLiteral("new"));
    EXPECT_EQ(model.ffmpegProxySummary(), kLibx264);
}

TEST_F(AdvancedPaneTest, TheRealFFmpegReportsItsVersionAndLibx264)
{
    // Tested before the root is pointed at the real system, so a machine without FFmpeg skips the
    // test. One that has it also needs a build with libx264 for the last check to hold.
    if (!QFileInfo(QStringLiteral("/usr/bin/ffmpeg")).isExecutable())
        GTEST_SKIP() << "no system FFmpeg";
    BinaryManager::setSystemRoot(QString());
    AdvancedPanePresenter &model = shownPane();
    settle(model);
    EXPECT_EQ(model.ffmpegResolvedPath(), QStringLiteral("/usr/bin/ffmpeg"));
    EXPECT_EQ(label("sourceLine")->text(), kSystemLine);
    EXPECT_FALSE(model.ffmpegVersion().isEmpty());
    EXPECT_EQ(label("proxyLine")->text(), kLibx264);
}

TEST_F(AdvancedPaneTest, CopyPutsExactlyTheCommandAndCopiedEndsAfterTheFirstClicksPeriod)
{
    fakeFFmpeg(systemPath("/usr/bin/ffmpeg"), {QStringLiteral("libx264")});
    AdvancedPanePresenter &model = shownPane();
    settle(model);
    model.setCopiedDuration(std::chrono::seconds(1));
    // Known contents on the clipboard make sure that the text found after the click was put there
    // by it.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier contents"));

    QTest::mouseClick(copyButton("updateRow"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sudo apt install --only-upgrade ffmpeg"));
    EXPECT_EQ(copyButton("updateRow")->text(), QStringLiteral("copied!"));
    // A second click within the first one's period, with a period of its own that outlasts the
    // wait: only the first click's period can turn the button back.
    model.setCopiedDuration(std::chrono::hours(1));
    QTest::mouseClick(copyButton("updateRow"), Qt::LeftButton);
    EXPECT_EQ(copyButton("updateRow")->text(), QStringLiteral("copied!"));
    EXPECT_TRUE(waitFor([&model] { return !model.updateCopied(); }));
    EXPECT_EQ(copyButton("updateRow")->text(), QStringLiteral("copy"));

    // The second argument picks the button that reads "copied!": true for the install row, false
    // for the update row.
    model.copyCommand(QString::fromLatin1(ToolStatus::installCommand), true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sudo apt install ffmpeg"));
}

TEST_F(AdvancedPaneTest, CheckAgainTurnsBothCopiedButtonsBack)
{
    AdvancedPanePresenter &model = shownPane();
    // The presenter is called directly because the pane advises either installing or upgrading,
    // never both, yet both buttons have to be in the copied state at once.
    model.copyCommand(QString::fromLatin1(ToolStatus::installCommand), true);
    model.copyCommand(QString::fromLatin1(ToolStatus::updateCommand), false);
    EXPECT_EQ(copyButton("installRow")->text(), QStringLiteral("copied!"));
    EXPECT_EQ(copyButton("updateRow")->text(), QStringLiteral("copied!"));
    QTest::mouseClick(pane->findChild<QPushButton *>(QStringLiteral("checkAgain")), Qt::LeftButton);
    EXPECT_FALSE(model.installCopied());
    EXPECT_FALSE(model.updateCopied());
    EXPECT_EQ(copyButton("installRow")->text(), QStringLiteral("copy"));
    EXPECT_EQ(copyButton("updateRow")->text(), QStringLiteral("copy"));
}

TEST_F(AdvancedPaneTest, TheCleanExportSwitchSitsInTheClosedPrivacyGroupAndIsKept)
{
    AdvancedPanePresenter &model = shownPane();
    QWidget *body = pane->findChild<QWidget *>(QStringLiteral("privacyBody"));
    EXPECT_TRUE(body->isHidden());
    QTest::mouseClick(pane->findChild<QWidget *>(QStringLiteral("privacyToggle")), Qt::LeftButton);
    EXPECT_TRUE(model.privacyExpanded());
    EXPECT_FALSE(body->isHidden());
    auto *toggle = pane->findChild<QAbstractButton *>(QStringLiteral("cleanExport"));
    // Two clicks show that the setting is stored on each change, first on and then off again. The
    // first also shows that the switch starts off in a new home.
    toggle->click();
    EXPECT_TRUE(settings().showCleanExportInMenu());
    toggle->click();
    EXPECT_FALSE(settings().showCleanExportInMenu());
}

} // namespace
