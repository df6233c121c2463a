/*
 * Tests the privacy part of the help page: the bullet and link about the application's own
 * updates, and the sheet with paths and contacted hosts. Whether an updater exists is injected
 * through the page's services, so both variants can be built in the same process. The tests work
 * on visible wording, gathering the label texts and searching them. The settings window belongs to
 * a shared controller and the endpoint overrides are static, so both are put back by hand.
 */
#include "../HandedServices.h"
#include "../../core/download/QStringPrinter.h"
#include "core/base/Defaults.h"
#include "core/base/Endpoints.h"
#include "core/records/Library.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpView.h"
#include "ui/help/PrivacyDetailsView.h"
#include "ui/help/PrivacySection.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindowController.h"

#include "TempHome.h"
#include "WaitFor.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Searches all levels below the widget and includes hidden labels. Calling contains on the result
// matches a whole label text, not a part of one.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

const QString updateBullet = QStringLiteral("\u2022 checking for updates to itself --");

} // namespace

class HelpPrivacyTest : public HandedServicesTest
{
protected:
    // The view goes first, while the library and settings its presenter was built on still exist.
    // Clearing the overrides keeps one test's address from reaching the next.
    void TearDown() override
    {
        m_view.reset();
        Endpoints::clearOverrides();
        HandedServicesTest::TearDown();
    }

    // Replaces any earlier view, so a returned reference is good only until the next call or the
    // end of the test.
    HelpView &page(bool hasAppUpdater)
    {
        HelpPageServices services;
        services.hasAppUpdater = [hasAppUpdater] { return hasAppUpdater; };
        services.navigator = &HandedServices::navigator();
        m_view = std::make_unique<HelpView>(new HelpPagePresenter(library(), settings(), services));
        m_view->resize(440, 560);
        m_view->show();
        return *m_view;
    }

    // Clicks the link as a user would and returns whatever sheet is there right after, which may
    // be null, so callers assert on it.
    PrivacyDetailsView *openDetails() const
    {
        m_view->privacy()->detailsLink()->click();
        return m_view->privacy()->detailsSheet();
    }

    std::unique_ptr<HelpView> m_view;
};

// Two clicks on the same link: the first opens the window on the stored pane, the second must not
// reset the pane chosen since.
TEST_F(HelpPrivacyTest, WithAnUpdaterTurnOffInSettingsOpensOrRaisesTheSettingsOnTheirLastPane)
{
    // Written before the window exists, because the stored tab decides which pane it opens on.
    settings().setSettingsSelectedTab(SettingsView::Diagnostics);
    HelpView &view = page(true);
    EXPECT_TRUE(labelTexts(view.privacy()).contains(updateBullet));
    QPushButton *link = view.privacy()->settingsLink();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), QStringLiteral("turn off in Settings"));

    link->click();
    auto *settings = qobject_cast<SettingsView *>(SettingsWindowController::shared().window());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->tabs()->currentIndex(), int(SettingsView::Diagnostics));

    // Already open on another pane: the same window comes forward as it is.
    settings->tabs()->setCurrentIndex(SettingsView::Proxies);
    link->click();
    EXPECT_EQ(SettingsWindowController::shared().window(), settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->tabs()->currentIndex(), int(SettingsView::Proxies));
    EXPECT_TRUE(view.isVisible());

    PrivacyDetailsView *sheet = openDetails();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(labelTexts(sheet).contains(QStringLiteral("yt-dlp and ffmpeg updates, app update checks")));
    // This window is not a child of the help view, so TearDown would not close it.
    settings->close();
}

// Looks for the absence of the link, the bullet and any mention in the sheet when no updater is
// there.
TEST_F(HelpPrivacyTest, WithoutAnUpdaterNothingSpeaksOfTheApplicationsOwnUpdates)
{
    HelpView &view = page(false);
    EXPECT_FALSE(view.privacy()->settingsLink());
    EXPECT_FALSE(labelTexts(view.privacy()).contains(updateBullet));
    PrivacyDetailsView *sheet = openDetails();
    ASSERT_TRUE(sheet);
    // Looks inside each text, since the phrase could be part of a longer sentence that a
    // whole-label match would miss.
    for (const QString &text : labelTexts(sheet))
        EXPECT_FALSE(text.contains(QStringLiteral("app update"))) << text.toStdString();
    EXPECT_TRUE(labelTexts(sheet).contains(QStringLiteral("yt-dlp and ffmpeg updates")));
}

// Opens the sheet twice and expects the same texts and size, with hosts taken from the endpoint
// table.
TEST_F(HelpPrivacyTest, MoreDetailsShowsThisDesktopsPathsAndTheEndpointHostsTheSameEachTime)
{
    Endpoints::setOverride(Endpoint::MusicBrainz, QUrl(QStringLiteral("http://127.0.0.1:8765")));
    HelpView &view = page(false);
    EXPECT_TRUE(labelTexts(view.privacy())
                    .contains(QStringLiteral("\u2022 music metadata search (127.0.0.1) -- only when you use it")));

    PrivacyDetailsView *sheet = openDetails();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->size(), QSize(480, 520));
    const QStringList first = labelTexts(sheet);
    for (const QString &expected :
         {QStringLiteral("~/.local/share/Corvantis/master_log.csv"), QStringLiteral("~/.local/share/Corvantis/backups/"),
          QStringLiteral("crvt-src: <source URL>"), QStringLiteral("127.0.0.1"),
          Endpoints::host(Endpoint::CodeHostWeb) + QStringLiteral(" + ") + Endpoints::host(Endpoint::CodeHostApi),
          Endpoints::host(Endpoint::Wikidata), Endpoints::host(Endpoint::OEmbed),
          Endpoints::host(Endpoint::StockAgency) + QStringLiteral(" + ") + Endpoints::host(Endpoint::FreePhotoSite),
          Endpoints::host(Endpoint::Connectivity)})
        EXPECT_TRUE(first.contains(expected)) << expected.toStdString();
    // Neither the other tag name nor a macOS path may appear in the sheet on this desktop.
    for (const QString &text : first) {
        EXPECT_FALSE(text.contains(QStringLiteral("crvt-ts"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Library/Application Support"))) << text.toStdString();
    }

    sheet->doneButton()->click();
    // Waits until the closed sheet is gone; otherwise the next click could hand back the old one
    // and the comparison would prove nothing.
    ASSERT_TRUE(waitFor([&view] { return view.privacy()->detailsSheet() == nullptr; }));
    sheet = openDetails();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(labelTexts(sheet), first);
    EXPECT_EQ(sheet->size(), QSize(480, 520));
}
