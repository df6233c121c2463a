/*
 * Drives the adoption sheet as a shown widget and checks that its widgets and its presenter's
 * state agree. Tests build the view with makeView, then act either through child widgets found by
 * object name or by writing to the presenter's state, which the view has to follow. Results that
 * arrive through timers or background work are awaited in the event loop up to kEventLimitMs,
 * while results that must come within the same call are checked without waiting. The fixture
 * starts with the title look-up answered "no", so a test that needs it or its question changes the
 * settings before making a view.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "LocalHttpServer.h"
#include "OfflineEndpoints.h"
#include "TempHome.h"
#include "core/records/Library.h"
#include "ui/adoption/AdoptionSheets.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/widgets/OriginalSourceEditor.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

namespace {

using State = ExternalFileAdoptionPresenter::State;

// Keeps the search page from reaching a real browser.
class IgnoredPages : public QObject
{
    Q_OBJECT

public:
    int opened = 0;

public Q_SLOTS:
    // QDesktopServices finds this slot by the text "open", so a rename would still compile but the
    // handler would no longer be called.
    void open(const QUrl &) { ++opened; }
};

// GoogleTest makes a new fixture object for each test, so the dismissal count starts at zero every
// time.
class ExternalFileAdoptionViewTest : public TempHomeTest
{
protected:
    // No look-up leaves the machine; the consent question waits until a test asks it.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // A value inherited from the shell must not decide which addresses the tests use.
        qunsetenv("CORVANTIS_ENDPOINTS");
        pointAdoptionEndpointsNowhere();
        // Asked and not enabled is the state after a "no thanks": opening a sheet neither asks nor
        // looks up.
        settings().setAutoYouTubeLookupAsked(true);
        settings().setAutoYouTubeLookupEnabled(false);
    }
    void TearDown() override
    {
        // The overrides belong to the process and not to the fixture, so they would carry over
        // into the next test.
        Endpoints::clearOverrides();
        TempHomeTest::TearDown();
    }
    // A real clip, made by the media processor, when it is installed.
    QString generatedClip()
    {
        // The eleven characters in brackets have the form of a video id. The folder is created
        // first because ffmpeg does not create missing folders for its output.
        const QString path = homePath(QStringLiteral("outside/harbour interview [aB3dE5fG7hJ].mp4"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QProcess ffmpeg;
        // The lavfi source draws the picture itself, one second at 25 frames a second, so no
        // sample file is needed.
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                               QStringLiteral("lavfi"), QStringLiteral("-i"),
                                               QStringLiteral("testsrc=duration=1:size=320x240:rate=25"),
                                               QStringLiteral("-y"), QStringLiteral("--"), path});
        // waitForFinished also returns false when the program could not be started, so a missing
        // ffmpeg, a timeout and a failed run all give the empty path that the caller turns into a
        // skip.
        if (!ffmpeg.waitForFinished(kEventLimitMs) || ffmpeg.exitCode() != 0)
            return {};
        return path;
    }
    std::unique_ptr<ExternalFileAdoptionView> makeView(const QString &path)
    {
        // The callback captures the fixture, so a view must not outlive the test. Owning it
        // through a unique_ptr local to the test body ensures that.
        auto view = std::make_unique<ExternalFileAdoptionView>(QFileInfo(path).fileName(), path, QString(),
                                                               [this] { ++dismissals; }, library(), settings());
        // Set before the caller shows the view, so timed steps started by showing it already use
        // these values.
        view->presenter()->setDelays(30, 30);
        return view;
    }
    // Saved for a person to look at when CORVANTIS_SCREENSHOT_DIR names a folder.
    static void keepScreenshot(QWidget *sheet, const char *name)
    {
        // An unset variable reads as an empty string, so ordinary runs leave here without resizing
        // or painting anything.
        const QString folder = qEnvironmentVariable("CORVANTIS_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        // Rows may just have been unfolded, so the sheet is fitted to its contents and queued
        // events are handled before the picture is taken. The result of save is not checked: a
        // folder that does not exist gives no picture and no failure.
        sheet->adjustSize();
        deliverPending();
        sheet->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    int dismissals = 0;
};

TEST_F(ExternalFileAdoptionViewTest, SheetShowsTheFileAndSavesOnceWhenSomethingIsKnown)
{
    const QString clip = generatedClip();
    if (clip.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    auto view = makeView(clip);
    view->show();
    EXPECT_EQ(view->width(), 440);
    EXPECT_GE(view->height(), 480);
    EXPECT_LE(view->height(), 700);
    EXPECT_NE(view->findChild<QScrollArea *>(), nullptr);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("filename"))->text(), QFileInfo(clip).fileName());

    auto *save = view->findChild<QPushButton *>(QStringLiteral("save"));
    // The video id in the file name is not enough to allow saving. The typed title further down is
    // what enables the button.
    EXPECT_FALSE(save->isEnabled());
    view->findChild<QPushButton *>(QStringLiteral("originalSourceToggle"))->click();
    ASSERT_TRUE(view->editor()->isVisible());
    keepScreenshot(view.get(), "adoption-sheet-film");

    // The title row is recognised by its accessible name, colon included. If several fields
    // carried that name, the last would be used.
    QLineEdit *title = nullptr;
    for (QLineEdit *edit : view->editor()->findChildren<QLineEdit *>())
        if (edit->accessibleName() == QLatin1String("title:"))
            title = edit;
    ASSERT_NE(title, nullptr);
    // Key events take the path of real typing, through the field's own signals into the draft,
    // which the next check reads back from the presenter.
    QTest::keyClicks(title, QStringLiteral("Harbour"));
    EXPECT_EQ(view->presenter()->state().draft.title, QStringLiteral("Harbour"));
    EXPECT_TRUE(save->isEnabled());

    // Switching the editor to Original fills the probed date and camera into its rows.
    view->presenter()->update([](State &s) {
        // Written straight into the state, because a generated test pattern carries no camera for
        // a probe to find.
        s.probedDate = QStringLiteral("2026-01-15");
        s.probedCamera = QStringLiteral("Sony FX3");
    });
    // Chips carry their category as a property. Other buttons return an empty string for it and
    // are passed over.
    for (QPushButton *chip : view->editor()->findChildren<QPushButton *>())
        if (chip->property("category").toString() == QLatin1String("original_footage"))
            chip->click();
    // Original footage reuses general fields: the whole date goes into the year, not just "2026",
    // and the camera goes into the provider.
    EXPECT_EQ(view->presenter()->state().draft.year, QStringLiteral("2026-01-15"));
    EXPECT_EQ(view->editor()->draft().provider, QStringLiteral("Sony FX3"));
    // The button works as a toggle. Once its text says "fewer" the extra rows are already open,
    // and a click would fold them away.
    if (auto *more = view->editor()->findChild<QPushButton *>(QStringLiteral("moreFields"));
        more && !more->text().contains(QLatin1String("fewer")))
        more->click();
    keepScreenshot(view.get(), "adoption-sheet-original-more");

    int saves = 0;
    ExternalFileAdoptionPresenter::Hooks hooks;
    // Stands in for the real save and reports its end only after 20 ms, so there is a period in
    // which a save is under way.
    hooks.saveAndTag = [&saves](ExternalFileAdoptionPresenter &, std::function<void()> done) {
        ++saves;
        QTimer::singleShot(20, done);
    };
    view->presenter()->setHooks(hooks);
    // No event loop runs between the two clicks, so the 20 ms timer cannot have fired and the
    // second click meets an unfinished save. It must not start another.
    save->click();
    save->click();
    EXPECT_EQ(saves, 1);
    auto *confirmation = view->findChild<QLabel *>(QStringLiteral("confirmation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmation->isVisible(); }, kEventLimitMs));
    EXPECT_TRUE(confirmation->text().endsWith(QLatin1String("saved!")));
    EXPECT_FALSE(save->isVisible());
    // The dismissal follows the confirmation without further input. The count is read again
    // afterwards to show that closing saves nothing more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dismissals == 1; }, kEventLimitMs));
    EXPECT_EQ(saves, 1);
}

TEST_F(ExternalFileAdoptionViewTest, CancelCallsTheCallbackAndCloses)
{
    // No file is created at this path, since cancelling does not depend on one.
    auto view = makeView(homePath(QStringLiteral("clip.mp4")));
    view->show();
    view->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    // Checked without waiting, so the callback has to run within the click. Exactly one call also
    // shows that closing does not report a second time.
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(ExternalFileAdoptionViewTest, ConsentAnswersSetBothKeys)
{
    const struct
    {
        QString button;
        bool enabled;
    } answers[] = {{ExternalFileAdoptionView::consentYes, true}, {ExternalFileAdoptionView::consentNo, false}};
    for (const auto &answer : answers) {
        settings().setAutoYouTubeLookupAsked(false);
        // Starts from the opposite of the expected value, so the answer has to write the setting:
        // "yes" begins at false and must end at true.
        settings().setAutoYouTubeLookupEnabled(!answer.enabled);
        auto view = makeView(homePath(QStringLiteral("clip [aB3dE5fG7hJ].mp4")));
        view->show();
        // The answer has to be in place before the flag is set, because the question is asked and
        // answered inside the update call below.
        ExternalFileAdoptionView::setNextConsentAnswerForTesting(answer.button);
        view->presenter()->update([](State &s) { s.showYouTubeLookupConsent = true; });
        EXPECT_TRUE(settings().autoYouTubeLookupAsked());
        EXPECT_EQ(settings().autoYouTubeLookupEnabled(), answer.enabled);
        EXPECT_FALSE(view->presenter()->state().showYouTubeLookupConsent);
    }
}

TEST_F(ExternalFileAdoptionViewTest, ClipboardHintAppearsWhenTheApplicationReturns)
{
    auto view = makeView(homePath(QStringLiteral("harbour fire interview.mp4")));
    view->show();
    // The hint area shows it under the reminder that follows a search for the name's words.
    view->presenter()->update([](State &s) {
        s.filenameAnalysis = ExternalFileAdoption::FilenameAnalysis::searchable(QStringLiteral("harbour fire interview"));
        s.showSearchHint = true;
        s.hasSearched = true;
    });
    // The address has to be on the clipboard before the return is reported, since that is the
    // moment the sheet reacts to.
    QGuiApplication::clipboard()->setText(QStringLiteral("https://example.org/watch?v=1"));
    // What the platform reports when the user comes back to the application.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->presenter()->state().urlFieldGlow; }, kEventLimitMs));
    auto *hint = view->findChild<QLabel *>(QStringLiteral("clipboardHint"));
    EXPECT_TRUE(hint->isVisible());
    // Nothing more is done to the sheet here, so the hint has to go away on its own timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hint->isVisible(); }, kEventLimitMs));
}

TEST_F(ExternalFileAdoptionViewTest, HintAreaFollowsTheVerdict)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // The title request goes to the local server. The search page needs no server, because its
    // address is only handed to the URL handler.
    Endpoints::setOverride(Endpoint::OEmbed, server.url(QStringLiteral("/oembed")));
    Endpoints::setOverride(Endpoint::SearchPage, QUrl(QStringLiteral("https://search.example/search")));
    server.setFile(QStringLiteral("/oembed"), R"({"title": "Harbour fire: what the crews saw overnight, in full"})");
    // SetUp already marked the question as asked, so this alone makes the look-up start on
    // opening.
    settings().setAutoYouTubeLookupEnabled(true);

    // A video id in the name: the possible match, with "preview" and "use this".
    const QString clip = homePath(QStringLiteral("outside/harbour fire [aB3dE5fG7hJ].mp4"));
    // The file exists but holds no media, which leaves the name as the only source for the
    // verdict.
    writeFile(QStringLiteral("outside/harbour fire [aB3dE5fG7hJ].mp4"), "not media");
    auto view = makeView(clip);
    view->show();
    auto *match = view->findChild<QWidget *>(QStringLiteral("youtubeMatch"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return match->isVisible(); }, kEventLimitMs));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("matchTitle"))->text(),
              QStringLiteral("Harbour fire: what the crews saw overnight, in full"));
    keepScreenshot(view.get(), "adoption-hint-youtube-match");

    // Meaningful words: the search, then the reminder to paste what was found.
    const QString named = homePath(QStringLiteral("outside/john smith interview.mp4"));
    writeFile(QStringLiteral("outside/john smith interview.mp4"), "not media");
    auto words = makeView(named);
    words->show();
    auto *search = words->findChild<QPushButton *>(QStringLiteral("searchQuery"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->isVisible(); }, kEventLimitMs));
    EXPECT_EQ(search->text(), QStringLiteral("search Google for \"john smith interview\""));
    auto *hint = words->findChild<QLabel *>(QStringLiteral("searchHint"));
    // The hint is awaited separately from the search button, because it appears after a delay of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint->isVisible(); }, kEventLimitMs));
    auto *reminder = words->findChild<QWidget *>(QStringLiteral("pasteReminder"));
    EXPECT_FALSE(reminder->isVisible());
    IgnoredPages pages;
    // The handler covers only https, the scheme of the search page set above. It is removed
    // straight after the click because it points at a local object.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &pages, "open");
    search->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(pages.opened, 1);
    EXPECT_TRUE(words->presenter()->state().hasSearched);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(reminder->isVisible());
    keepScreenshot(words.get(), "adoption-hint-after-search");

    // A name that says nothing says so.
    const QString plain = homePath(QStringLiteral("outside/IMG_1234.mov"));
    writeFile(QStringLiteral("outside/IMG_1234.mov"), "not media");
    auto nothing = makeView(plain);
    nothing->show();
    auto *text = nothing->findChild<QLabel *>(QStringLiteral("nothingHint"));
    // Unknown means that no verdict has been given yet. A name without useful words still gets a
    // verdict of its own, so this wait ends.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return nothing->presenter()->state().filenameAnalysis.kind != ExternalFileAdoption::FilenameAnalysis::Kind::Unknown; },
        kEventLimitMs));
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("can't determine source from this filename.")));
}

} // namespace

#include "ExternalFileAdoptionViewTest.moc"
