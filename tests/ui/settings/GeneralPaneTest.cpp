// The General tab: the tour's last card and its end, the bookmarklet installer, the update
// controls and the notification switch.
#include "WaitFor.h"

#include "ui/settings/GeneralPanePresenter.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/PulsingButton.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/support/BookmarkletPage.h"
#include "core/tools/AppUpdateManager.h"
#include "NoPrivateFolder.h"
#include "TempHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// A stand-in for the desktop's page opener: it records each page and answers as told.
struct OpenedPages
{
    QList<QUrl> urls;
    // When false, the opener calls notOpened before it returns, so whatever the presenter does
    // about it has happened by the time a click is over.
    bool answers = true;

    // The function captures this, so the object must stay where it is for as long as a presenter
    // may call the opener. A page is recorded even when the answer is no, and answers is read at
    // each call, so it can be changed after the opener was handed out.
    GeneralPanePresenter::PageOpener opener()
    {
        return [this](const QUrl &page, std::function<void()> notOpened) {
            urls.append(page);
            if (!answers)
                notOpened();
        };
    }
};

// The presenter inside m_view holds an opener that points at m_pages. TearDown drops the view
// while m_pages is still alive, and the order of the two members would give the same result.
class GeneralPaneTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        m_view.reset();
        TempHomeTest::TearDown();
    }

    OpenedPages m_pages;

    // Deadlines and opener are set before the view is built, so no press can reach the real
    // desktop. The first time is how long the install button reads "opened!", the second how long
    // the completion banner stays. The fixture owns the view, and the returned pointer is good
    // until the next open().
    GeneralSettingsView *open(std::chrono::milliseconds opened = 3000ms, std::chrono::milliseconds banner = 5000ms)
    {
        auto *model = new GeneralPanePresenter(settings(), library(), AppUpdateManager::shared());
        model->setDeadlines(opened, banner);
        model->setPageOpener(m_pages.opener());
        // The new view is built before the assignment destroys the old one, so when a test opens a
        // second pane both briefly exist over the same settings.
        m_view = std::make_unique<GeneralSettingsView>(model);
        m_view->resize(500, 700);
        m_view->show();
        return m_view.get();
    }

    template<typename T>
    T *child(const char *name) const
    {
        // ASSERT cannot be used in a function that returns a value, so a missing widget is
        // reported by name here and the caller receives null.
        T *found = m_view->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A click on the switch's box itself: the widget runs the whole width of the form.
    static void clickSwitch(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

    // The tour's place is a pair of settings, and 2 with 10 is the pair at which this pane shows
    // its card. They are written one after the other, so a pane that is already open also sees the
    // state in between.
    void atStop(qint64 step, qint64 reportStep) const
    {
        settings().setOnboardingStep(step);
        settings().setOnboardingReportStep(reportStep);
    }

    std::unique_ptr<GeneralSettingsView> m_view;
};

TEST_F(GeneralPaneTest, TheTourCardShowsOnlyAtTheSettingsStopAndFollowsWritesMadeElsewhere)
{
    struct Case
    {
        qint64 step;
        qint64 reportStep;
        bool shown;
    };
    // One matching pair, then pairs with one number off: a report step of 9, and steps one below
    // and one above.
    for (const Case &c : {Case{2, 10, true}, Case{2, 9, false}, Case{1, 10, false}, Case{3, 10, false}}) {
        atStop(c.step, c.reportStep);
        GeneralSettingsView *view = open();
        EXPECT_EQ(view->presenter()->tourCardShown(), c.shown) << c.step << "," << c.reportStep;
        EXPECT_EQ(view->tourCard()->isVisible(), c.shown) << c.step << "," << c.reportStep;
    }

    // The main window's tour or the debug panel writes while the pane is open.
    atStop(3, 0);
    GeneralSettingsView *view = open();
    // Each write is followed alone: from 3,0 to 2,0 there is still no card, 2,10 shows it and 2,9
    // hides it again.
    settings().setOnboardingStep(2);
    EXPECT_FALSE(view->tourCard()->isVisible());
    settings().setOnboardingReportStep(10);
    EXPECT_TRUE(view->tourCard()->isVisible());
    settings().setOnboardingReportStep(9);
    EXPECT_FALSE(view->tourCard()->isVisible());
    // The card went away through a write from outside, not through one of its buttons, so no
    // banner follows.
    EXPECT_FALSE(view->completionBanner()->isVisible());
}

// Goes through the whole ending once for each button, since both must have the same effects. The
// log and the tour settings are written anew each time because the ending changes them.
TEST_F(GeneralPaneTest, EitherTourButtonEndsTheTourAndShowsTheBannerForItsTime)
{
    const QByteArray header = QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + '\n';
    const QByteArray own = "2024-01-02 10:00,bob,Bob,Plain,https://b.example/v,NA,own2,own2.mp4,,\n";
    // The quotes and the word demo near the end belong to this row alone; the user's own row must
    // come through byte for byte.
    const QByteArray demo = "2024-03-08 14:22,APnews,AP News,Heavy Rainfall,https://www.youtube.com/watch?v=Zq3vX9aK5m1,"
                            "2024-03-07,Zq3vX9aK5m1,\"@APNews_FloodArchive [Zq3vX9aK5m1].mp4\",demo,\n";
    const std::chrono::milliseconds bannerTime = 400ms;
    for (const char *button : {"tourInstalled", "tourLater"}) {
        QDir().mkpath(QFileInfo(library().log().csvPath()).absolutePath());
        QFile log(library().log().csvPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(header + demo + own);
        // Closing brings the rows to disk before the press makes the presenter work on the file.
        log.close();
        atStop(2, 10);
        settings().setOnboardingMainStep(4);
        settings().setOnboardingBookmarkletFlash(true);
        GeneralSettingsView *view = open(3000ms, bannerTime);
        ASSERT_TRUE(view->tourCard()->isVisible());

        // The spies start after the set-up writes, so they record only what the press causes.
        QSignalSpy keys(&settings(), &Defaults::changed);
        QSignalSpy reloads(&AppBus::shared(), &AppBus::downloadComplete);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);

        QList<Defaults::Key> written;
        for (const QList<QVariant> &signal : keys)
            written << signal.at(0).value<Defaults::Key>();
        // Four keys, once each, and in this order; a key written twice or an extra one would fail
        // the comparison as well.
        EXPECT_EQ(written, (QList<Defaults::Key>{Defaults::Key::OnboardingStep, Defaults::Key::OnboardingReportStep,
                                                 Defaults::Key::OnboardingMainStep,
                                                 Defaults::Key::OnboardingBookmarkletFlash}))
            << button;
        // The step moves on from 2 to 3, past this pane's stop, while the other two counters go
        // back to 0.
        EXPECT_EQ(settings().onboardingStep(), 3);
        EXPECT_EQ(settings().onboardingReportStep(), 0);
        EXPECT_EQ(settings().onboardingMainStep(), 0);
        EXPECT_FALSE(settings().onboardingBookmarkletFlash());
        // The demo rows left the log; history lists reload once the event loop runs.
        EXPECT_EQ(readFile(library().log().csvPath()), header + own) << button;
        ASSERT_TRUE(waitFor([&] { return reloads.count() == 1; })) << button << " " << reloads.count();

        EXPECT_FALSE(view->presenter()->bookmarkletPulseOn());
        EXPECT_FALSE(view->tourCard()->isVisible());
        EXPECT_TRUE(view->completionBanner()->isVisible());
        // The presenter's flag drops when the time is up, but the widget stays visible while it
        // fades, so the two are waited for one after the other.
        ASSERT_TRUE(waitFor([&] { return !view->presenter()->showCompletionBanner(); })) << button;
        // The clock started before the click, so the measured time includes the banner's whole
        // time, and a slow machine can only make it longer.
        EXPECT_GE(clock.elapsed(), bannerTime.count()) << button;
        // It fades out, then gives its room back.
        ASSERT_TRUE(waitFor([&] { return !view->completionBanner()->isVisible(); })) << button;
        EXPECT_FALSE(view->tourCard()->isVisible());
    }
}

// The first press sets the end at 400 ms. If the second press restarted the time, its own minute
// would apply and the label would go on reading "opened!".
TEST_F(GeneralPaneTest, TheInstallButtonReadsOpenedUntilTheFirstPressesTimeIsUp)
{
    const OpenedPages &opened = m_pages;
    const std::chrono::milliseconds openedTime = 400ms;
    GeneralSettingsView *view = open(openedTime);
    PulsingButton *install = view->installButton();
    EXPECT_EQ(install->text(), QStringLiteral("install bookmarklet..."));

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(install, Qt::LeftButton);
    EXPECT_EQ(install->text(), QStringLiteral("opened!"));
    // A second press whose own time would run for a minute neither cancels nor postpones the
    // first one's end.
    view->presenter()->setDeadlines(60000ms, 5000ms);
    QTest::mouseClick(install, Qt::LeftButton);
    EXPECT_EQ(install->text(), QStringLiteral("opened!"));
    ASSERT_TRUE(waitFor([&] { return install->text() == QStringLiteral("install bookmarklet..."); }))
        << install->text().toStdString();
    EXPECT_GE(clock.elapsed(), openedTime.count());

    // Each press asked for the page.
    const QUrl page = QUrl::fromLocalFile(BookmarkletPage::pagePath());
    // Two presses mean two requests for the same page, though the label changed only once. The
    // page's content is checked on disk.
    EXPECT_EQ(opened.urls, (QList<QUrl>{page, page}));
    EXPECT_EQ(readFile(page.toLocalFile()), BookmarkletPage::pageText());
}

// Without a browser the press says so and names the page, instead of nothing happening.
TEST_F(GeneralPaneTest, WithoutABrowserThePaneNamesThePage)
{
    // The opener refuses while the click is still being handled, so the message box is up when
    // mouseClick() returns and can be looked for without waiting. This works as long as the box is
    // shown without an event loop of its own.
    m_pages.answers = false;
    GeneralSettingsView *view = open();
    QTest::mouseClick(view->installButton(), Qt::LeftButton);
    QMessageBox *box = nullptr;
    // A message box is a window in its own right, so it is searched for among the top-level
    // windows.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<QMessageBox *>(window); found && found->isVisible())
            box = found;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("no browser"));
    EXPECT_TRUE(box->text().contains(QUrl::fromLocalFile(BookmarkletPage::pagePath()).toString()))
        << box->text().toStdString();
    // Removed by hand so that it does not stay open beyond this test.
    delete box;
}

// The flash flag in the settings drives the pulse. A press clears the flag and so stops the pulse,
// and writing the flag from elsewhere starts or stops it in the open pane.
TEST_F(GeneralPaneTest, ThePulseRunsWhileTheTourAsksForItAndAPressEndsIt)
{
    atStop(2, 10);
    settings().setOnboardingBookmarkletFlash(true);
    GeneralSettingsView *view = open();
    PulsingButton *install = view->installButton();
    EXPECT_TRUE(view->presenter()->bookmarkletPulseOn());
    EXPECT_TRUE(install->isPulsing());
    // The marks and "try it now!" fade in.
    ASSERT_TRUE(waitFor([&] { return install->emphasis() > 0.5; })) << install->emphasis();
    // The text is plain white at rest, so any other colour shows that the fade has reached it too.
    EXPECT_NE(view->tryItNow()->palette().color(QPalette::WindowText), QColor(Qt::white));

    QTest::mouseClick(install, Qt::LeftButton);
    EXPECT_FALSE(settings().onboardingBookmarkletFlash());
    EXPECT_FALSE(view->presenter()->bookmarkletPulseOn());
    EXPECT_FALSE(install->isPulsing());
    // isPulsing() changes at once, but the emphasis fades out, so its return to zero is waited
    // for.
    ASSERT_TRUE(waitFor([&] { return qFuzzyIsNull(install->emphasis()); })) << install->emphasis();
    EXPECT_EQ(view->tryItNow()->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The tour card stays until one of its buttons is pressed.
    EXPECT_TRUE(view->tourCard()->isVisible());

    // The flag written elsewhere starts and stops it again.
    settings().setOnboardingBookmarkletFlash(true);
    EXPECT_TRUE(install->isPulsing());
    settings().setOnboardingBookmarkletFlash(false);
    EXPECT_FALSE(install->isPulsing());
}

TEST_F(GeneralPaneTest, WithoutAFlagThePaneOpensStill)
{
    GeneralSettingsView *view = open();
    EXPECT_FALSE(view->presenter()->bookmarkletPulseOn());
    EXPECT_FALSE(view->installButton()->isPulsing());
    // An exact zero, as no fade has started when the flag is not set.
    EXPECT_EQ(view->installButton()->emphasis(), 0.0);
    EXPECT_FALSE(view->tourCard()->isVisible());
    EXPECT_FALSE(view->completionBanner()->isVisible());
}

// A folder with the app's name already stands in the runtime folder, open to everyone and with a
// page in it. The new page must go to another folder that gives group and others no rights, and
// the file that was there must keep its content.
TEST_F(GeneralPaneTest, ThePageGoesOnlyWhereNoOneElseCanReachIt)
{
    const QString planted = homePath(QStringLiteral("runtime/Corvantis"));
    ASSERT_EQ(::mkdir(QFile::encodeName(planted).constData(), 0700), 0);
    // mkdir() narrows the mode it is given by the process's umask, so the open mode is set with a
    // separate chmod().
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0777), 0);
    writeFile(QStringLiteral("runtime/Corvantis/Corvantis_bookmarklet.html"), "planted");

    {
        OpenedPages opened;
        GeneralPanePresenter::openBookmarkletInstaller(opened.opener());
        ASSERT_EQ(opened.urls.size(), 1);
        const QString page = opened.urls.first().toLocalFile();
        EXPECT_FALSE(page.startsWith(planted + QLatin1Char('/'))) << page.toStdString();
        EXPECT_EQ(QFileInfo(page).fileName(), QStringLiteral("Corvantis_bookmarklet.html"));
        // Qt's permission flags use one hex digit for each class of user: 0x0070 is the group and
        // 0x0007 the others, so the mask leaves out the owner's rights.
        EXPECT_EQ(QFileInfo(QFileInfo(page).absolutePath()).permissions() & 0x0077, 0);
        EXPECT_EQ(readFile(page), BookmarkletPage::pageText());
        EXPECT_EQ(readFile(planted + QStringLiteral("/Corvantis_bookmarklet.html")), QByteArray("planted"));
    }

    // Where no private folder can be had at all, nothing is written and nothing opened.
    const NoPrivateFolder none(homePath(QStringLiteral("elsewhere")));
    // The checks below mean something only if this arrangement is in force, so the test stops here
    // when it is not.
    ASSERT_TRUE(none.ready());
    OpenedPages opened;
    GeneralPanePresenter::openBookmarkletInstaller(opened.opener());
    EXPECT_TRUE(opened.urls.isEmpty());
    // The one entry is the app's folder, so no page and no replacement folder was created beside
    // it.
    EXPECT_EQ(QDir(none.runtimeFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Corvantis")});
}

TEST_F(GeneralPaneTest, APageThatCannotBeWrittenIsOpenedAllTheSame)
{
    const QString path = BookmarkletPage::pagePath();
    // A folder with something in it at the page's own path keeps a file from being written there.
    // The address is handed to the opener regardless, and the folder is still a folder afterwards.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/in-the-way")));
    OpenedPages opened;
    GeneralPanePresenter::openBookmarkletInstaller(opened.opener());
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(GeneralPaneTest, WithoutAnUpdaterTheStatusShowsAndTheSwitchStaysOff)
{
    // The rest describes a build without an updater, so a build that has one stops here with this
    // message.
    ASSERT_EQ(AppUpdateManager::shared().updaterController(), nullptr) << "the default build has no updater";
    open();
    auto *status = child<QLabel>("updateStatus");
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), AppUpdateManager::notConfiguredNotice());

    auto *automatic = child<QCheckBox>("checkAutomatically");
    EXPECT_FALSE(automatic->isChecked());
    // The click must not stick: the box is back to off afterwards, and the manager agrees with it.
    clickSwitch(automatic);
    EXPECT_FALSE(automatic->isChecked());
    EXPECT_FALSE(AppUpdateManager::shared().automaticallyChecksForUpdates());

    // A check asked for by hand raises one alert request, while the status text stays as it was.
    QSignalSpy alerts(&AppUpdateManager::shared(), &AppUpdateManager::configurationAlertRequested);
    QTest::mouseClick(child<QPushButton>("checkNow"), Qt::LeftButton);
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_EQ(status->text(), AppUpdateManager::notConfiguredNotice());
}

// With no key stored the switch reads as on. The first click writes the key as false, the second
// as true, and a write from outside must reach both the open box and the presenter.
TEST_F(GeneralPaneTest, TheClipTitleSwitchIsOnUntilTurnedOffAndWritesTheKey)
{
    ASSERT_FALSE(settings().contains(Defaults::Key::NotificationShowTitle));
    GeneralSettingsView *view = open();
    auto *showTitle = child<QCheckBox>("showClipTitle");
    EXPECT_TRUE(showTitle->isChecked());

    clickSwitch(showTitle);
    EXPECT_TRUE(settings().contains(Defaults::Key::NotificationShowTitle));
    EXPECT_FALSE(settings().notificationShowTitle());
    clickSwitch(showTitle);
    EXPECT_TRUE(settings().notificationShowTitle());

    settings().setNotificationShowTitle(false);
    EXPECT_FALSE(showTitle->isChecked());
    EXPECT_FALSE(view->presenter()->notificationShowTitle());
}

} // namespace
