/*
 * Checks the tool setup from the inside out: first the plain function that picks a screen, then
 * the presenter driving an install flow, then the sheet itself. The flow reports a phase, and the
 * presenter weighs it against what is installed and the screen already shown. The tests steer the
 * flow by putting tools in place beforehand, by publishing downloads, or by leaving these out so
 * that it fails. Presenter and sheet work on the fixture's one flow, so a test can compare the
 * flow's phase with the screen.
 */
#include "WaitFor.h"
#include "../../core/tools/ToolFlowFixture.h"

#include "core/base/Defaults.h"
#include "ui/main/SetupSheet.h"
#include "ui/main/SetupSheetPresenter.h"


#include <QPushButton>
#include <QSignalSpy>

TEST(SetupScreen, FollowsThePhaseAndNeverCallsAFailedFlowFinished)
{
    using P = InstallPhase;
    using F = SetupFlow;
    using S = SetupScreen;
    // Here shown is the screen on display before the call and screen the one expected back. The
    // phase alone cannot decide: Done with a running flow and no tools gives Idle when Failed was
    // on display, but stays on FFmpeg when FFmpeg was. Once the flow has ended, installed decides
    // between Done and Failed, unless the phase is Offline.
    const struct {
        P phase;
        F flow;
        bool installed;
        S shown;
        S screen;
    } cases[] = {
        {P::Idle, F::NotStarted, false, S::Idle, S::Idle},
        {P::Done, F::NotStarted, true, S::Idle, S::Done},   // the tools arrived before the sheet looked
        {P::Done, F::NotStarted, false, S::Idle, S::Idle},  // an earlier flow's phase, tools gone since
        {P::Idle, F::Running, false, S::Idle, S::Idle},
        {P::Done, F::Running, false, S::Failed, S::Idle},   // try again, before the flow moves the phase
        {P::Ytdlp, F::Running, false, S::Idle, S::Ytdlp},
        {P::FFmpeg, F::Running, false, S::Ytdlp, S::FFmpeg},
        {P::Done, F::Running, false, S::FFmpeg, S::FFmpeg}, // the flow's last moment: no flash back
        {P::Offline, F::Running, false, S::Ytdlp, S::Offline},
        {P::Offline, F::Ended, false, S::Offline, S::Offline},
        {P::Done, F::Ended, true, S::FFmpeg, S::Done},
        {P::Done, F::Ended, false, S::FFmpeg, S::Failed},   // the media processor failed; the flow still said done
        {P::Ytdlp, F::Ended, false, S::Ytdlp, S::Failed},   // the engine failed for a reason other than the network
        {P::Idle, F::Ended, false, S::Idle, S::Failed},     // another window's flow held the tools
    };
    for (const auto &c : cases) {
        // The flow is printed as its enum number. Rows that differ only in installed or shown,
        // such as the two with Done and NotStarted, share this text.
        SCOPED_TRACE(installPhaseText(c.phase).toStdString() + " flow " + std::to_string(int(c.flow)));
        EXPECT_EQ(setupScreen(c.phase, c.flow, c.installed, c.shown), c.screen);
    }
}

namespace {

// Nothing listens on port 1 of this machine, so every connection there is refused.
const QUrl kRefusingAddress(QStringLiteral("https://127.0.0.1:1"));

} // namespace

class SetupSheetFlowTest : public ToolFlowTest
{
protected:
    // Every screen the model passes through until the flow it started has ended.
    QList<SetupScreen> runUntilSettled(SetupSheetPresenter &model, const std::function<void()> &act)
    {
        QList<SetupScreen> seen;
        QObject::connect(&model, &SetupSheetPresenter::screenChanged, &model,
                         [&seen](SetupScreen s) { seen.append(s); });
        // Runs after the connection is made, because start and tryAgain may change the screen
        // before they return and those changes belong in the list too.
        act();
        // An EXPECT, since ASSERT macros need a function that returns void. If act starts no flow,
        // the condition holds at once and there is no wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_tools.isInstalling(); }, kEventLimitMs));
        // Lets the event loop run once more, so that anything posted as the flow ended is
        // delivered before the list is returned.
        QTest::qWait(0);
        return seen;
    }

    // Built after the base fixture's members, which it takes as arguments, and before SetUp runs.
    // The presenters and sheets that point to it are locals of the test bodies, so they are gone
    // before it is destroyed.
    ToolInstallFlow m_tools{m_locator, settings(), m_libraryFolder};
};

TEST_F(SetupSheetFlowTest, ToolsAlreadyInPlaceFinishAtOnceAndTheTaskActsOnce)
{
    installManaged(QStringLiteral("yt-dlp"), engineScript(QStringLiteral("2024.01.01")), QStringLiteral("2024.01.01"));
    installManaged(QStringLiteral("ffmpeg"), ffmpegScript(QStringLiteral("7.0")), QStringLiteral("7.0"));
    SetupSheetPresenter model(m_locator, &m_tools);
    QSignalSpy installing(&m_tools, &ToolInstallFlow::isInstallingChanged);

    model.start();
    // A repeated start must change nothing: the model stays on Done and the flow never reports
    // that it is installing.
    model.start();

    EXPECT_EQ(model.screen(), SetupScreen::Done);
    EXPECT_EQ(m_tools.installPhase(), InstallPhase::Done);
    EXPECT_EQ(installing.count(), 0);
    QSignalSpy close(&model, &SetupSheetPresenter::closeRequested);
    model.getStarted();
    EXPECT_EQ(close.count(), 1);
    // Closing leaves the phase alone, so whoever looks at the flow later still reads Done.
    EXPECT_EQ(m_tools.installPhase(), InstallPhase::Done);
}

TEST_F(SetupSheetFlowTest, FirstRunInstallsBothToolsScreenByScreen)
{
    publishEngine(QStringLiteral("2024.05.01"));
    publishFFmpeg(QStringLiteral("7.1"));
    SetupSheetPresenter model(m_locator, &m_tools);

    const QList<SetupScreen> seen = runUntilSettled(model, [&] { model.start(); });

    // Only changes are recorded, so the screen the model began on is not in the list.
    EXPECT_EQ(seen, (QList<SetupScreen>{SetupScreen::Ytdlp, SetupScreen::FFmpeg, SetupScreen::Done}));
}

TEST_F(SetupSheetFlowTest, OfflineEngineDownloadOffersOnlyQuit)
{
    pointEndpointsAt(kRefusingAddress);
    SetupSheetPresenter model(m_locator, &m_tools);

    const QList<SetupScreen> seen = runUntilSettled(model, [&] { model.start(); });

    EXPECT_EQ(seen, (QList<SetupScreen>{SetupScreen::Ytdlp, SetupScreen::Offline}));
    // Offline leaves quitting as the only way out, so tryAgain must be ignored here: no flow
    // starts and the screen stays.
    model.tryAgain();
    EXPECT_FALSE(m_tools.isInstalling());
    EXPECT_EQ(model.screen(), SetupScreen::Offline);
}

TEST_F(SetupSheetFlowTest, EngineFailureShowsItsMessageAndTryAgainCanFinish)
{
    // Nothing published: the checksum list is missing, which is no network failure.
    SetupSheetPresenter model(m_locator, &m_tools);

    QList<SetupScreen> seen = runUntilSettled(model, [&] { model.start(); });

    EXPECT_EQ(seen, (QList<SetupScreen>{SetupScreen::Ytdlp, SetupScreen::Failed}));
    EXPECT_EQ(model.failureMessage(), QStringLiteral("Couldn't install yt-dlp: Could not read yt-dlp checksum"));
    QSignalSpy close(&model, &SetupSheetPresenter::closeRequested);
    // With the tools missing, getStarted must not ask for the sheet to close.
    model.getStarted();
    EXPECT_EQ(close.count(), 0);

    publishEngine(QStringLiteral("2024.05.01"));
    publishFFmpeg(QStringLiteral("7.1"));
    // The same model recovers once the downloads exist. It leaves Failed for Ytdlp directly, with
    // no Idle in between.
    seen = runUntilSettled(model, [&] { model.tryAgain(); });
    EXPECT_EQ(seen, (QList<SetupScreen>{SetupScreen::Ytdlp, SetupScreen::FFmpeg, SetupScreen::Done}));
}

TEST_F(SetupSheetFlowTest, MediaProcessorFailureIsNotReportedAsSuccess)
{
    installManaged(QStringLiteral("yt-dlp"), engineScript(QStringLiteral("2024.05.01")), QStringLiteral("2024.05.01"));
    publishEngine(QStringLiteral("2024.05.01"));
    SetupSheetPresenter model(m_locator, &m_tools);

    const QList<SetupScreen> seen = runUntilSettled(model, [&] { model.start(); });

    EXPECT_EQ(seen, (QList<SetupScreen>{SetupScreen::FFmpeg, SetupScreen::Failed}));
    // The phase reads Done although ffmpeg is missing, which is why the presenter has to check the
    // installed tools before it shows Done.
    EXPECT_EQ(m_tools.installPhase(), InstallPhase::Done);
    EXPECT_TRUE(model.failureMessage().startsWith(QStringLiteral("Couldn't install ffmpeg automatically: ")));
    EXPECT_TRUE(model.failureMessage().endsWith(QStringLiteral("\nAlternatively, run: sudo apt install ffmpeg")));
}

TEST_F(SetupSheetFlowTest, SheetStartsWhenShownAndClosesThroughGetStarted)
{
    installManaged(QStringLiteral("yt-dlp"), engineScript(QStringLiteral("2024.01.01")), QStringLiteral("2024.01.01"));
    installManaged(QStringLiteral("ffmpeg"), ffmpegScript(QStringLiteral("7.0")), QStringLiteral("7.0"));
    SetupSheet sheet(&m_tools);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.shownScreen() == SetupScreen::Done; }, kEventLimitMs));

    sheet.reject(); // escape does not end the setup
    EXPECT_TRUE(sheet.isVisible());
    // Found by object name, so renaming the button in the sheet breaks this lookup.
    auto *getStarted = sheet.findChild<QPushButton *>(QStringLiteral("getStarted"));
    ASSERT_NE(getStarted, nullptr);
    getStarted->click();
    EXPECT_FALSE(sheet.isVisible());
    // Accepted tells the code that opened the sheet that setup was finished and not abandoned.
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// QDialog's own close handling goes through reject(), which this sheet ignores while setup is on
// display. Closing therefore needs a route of its own, or close() would return false and the sheet
// would stay visible.
TEST_F(SetupSheetFlowTest, QuittingClosesTheSheet)
{
    installManaged(QStringLiteral("yt-dlp"), engineScript(QStringLiteral("2024.01.01")), QStringLiteral("2024.01.01"));
    installManaged(QStringLiteral("ffmpeg"), ffmpegScript(QStringLiteral("7.0")), QStringLiteral("7.0"));
    SetupSheet sheet(&m_tools);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.shownScreen() == SetupScreen::Done; }, kEventLimitMs));
    // Quitting asks every window to close; a sheet that refused would keep the application open.
    EXPECT_TRUE(sheet.close());
    EXPECT_FALSE(sheet.isVisible());
}
