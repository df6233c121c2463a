/*
 * Checks the help page as one long scrolled document, and as a window that a controller opens at a
 * chosen place. Most tests build a page with shownPage(), look up blocks by anchor and compare the
 * scroll bar with the anchor's offset, which means something only once the page is laid out. The
 * last test goes through the shared window controller instead, where two settings keys carry the
 * wish to scroll and are consumed when a page is built.
 */
#include "WaitFor.h"
#include "../HandedServices.h"
#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/DownloadErrorClassifier.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpTexts.h"
#include "ui/help/HelpView.h"
#include "ui/help/HelpWindowController.h"
#include "ui/help/UpdateCoreSection.h"

#include "TempHome.h"

#include <QTimer>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The page at the help window's size, laid out and on screen.
std::unique_ptr<HelpView> shownPage(Library &library, int scrollDelayMs = 0)
{
    auto *model = new HelpPagePresenter(library, library.settings());
    // Zero by default, so these tests do not sit through the delay that a page opened by the
    // controller has.
    model->setScrollDelay(scrollDelayMs);
    auto view = std::make_unique<HelpView>(model);
    view->resize(440, 560);
    view->show();
    // Lays the page out now instead of when the pending layout event is processed, so offsets read
    // straight after this call are usable.
    view->widget()->layout()->activate();
    return view;
}

// The first line of text an anchor's block shows: its heading or its title line.
QString firstText(QWidget *target)
{
    // An anchor may stand on a label itself or on a block that holds labels; the cast is null for
    // a block.
    if (auto *label = qobject_cast<QLabel *>(target))
        return label->text();
    const QList<QLabel *> labels = target->findChildren<QLabel *>();
    // An empty string for a block without labels makes the caller's comparison fail, where first()
    // on an empty list would not be allowed.
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// Null when the controller has no window or the window is of another type. The pointer is good
// only until the controller builds the next page.
HelpView *openHelpPage()
{
    return qobject_cast<HelpView *>(HelpWindowController::shared().window());
}

} // namespace

class HelpViewTest : public HandedServicesTest
{
};

TEST_F(HelpViewTest, EveryHeadingIsReachableAndScrollsToTheTop)
{
    auto view = shownPage(library());
    QStringList headings{QStringLiteral("DaVinci Resolve"), QStringLiteral("Final Cut Pro and Premiere Pro"),
                         QStringLiteral("My History Is Missing Or Broken!")};
    headings += HelpTexts::contentsLinks();
    for (const QString &anchor : headings) {
        ASSERT_TRUE(view->anchorWidget(anchor)) << anchor.toStdString();
        // Back to the top each time, so that a position left by the previous anchor cannot pass
        // for a scroll.
        view->verticalScrollBar()->setValue(0);
        EXPECT_TRUE(view->scrollToAnchor(anchor)) << anchor.toStdString();
        // The bar stops at its maximum, so a heading near the end cannot reach the top. With an
        // offset of 3000 and a maximum of 2800, the expected value is 2800.
        const int expected = std::min(view->anchorOffset(anchor), view->verticalScrollBar()->maximum());
        EXPECT_EQ(view->verticalScrollBar()->value(), expected) << anchor.toStdString();
    }
    // Topics carry their heading as their first line; the notices are the one exception.
    EXPECT_EQ(firstText(view->anchorWidget(QStringLiteral("DaVinci Resolve"))), QStringLiteral("DaVinci Resolve"));
    EXPECT_EQ(firstText(view->anchorWidget(QStringLiteral("Open Source Notices"))), QStringLiteral("Open Source Information"));

    view->verticalScrollBar()->setValue(0);
    // This text is shown inside the notices block, but the anchor is "Open Source Notices": what a
    // block displays is not enough to reach it. A failed lookup must also leave the bar where it
    // was.
    EXPECT_FALSE(view->scrollToAnchor(QStringLiteral("Open Source Information")));
    EXPECT_FALSE(view->scrollToAnchor(QStringLiteral("no such topic")));
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

TEST_F(HelpViewTest, AnErrorAnchorBringsItsTitleNotTheSectionToTheTop)
{
    auto view = shownPage(library());
    QWidget *entry = view->anchorWidget(QStringLiteral("error-timeout"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(firstText(entry), QStringLiteral("Download timed out"));
    ASSERT_TRUE(view->scrollToAnchor(QStringLiteral("error-timeout")));
    // No limit by the maximum here, unlike for the headings: enough content has to follow this
    // entry for its title to reach the top.
    EXPECT_EQ(view->verticalScrollBar()->value(), view->anchorOffset(QStringLiteral("error-timeout")));
    // Were the anchor tied to the whole section, the two offsets would not differ in this way.
    EXPECT_GT(view->anchorOffset(QStringLiteral("error-timeout")), view->anchorOffset(QStringLiteral("Download Errors")));
    // The title's top is the viewport's top.
    EXPECT_EQ(entry->mapTo(view->viewport(), QPoint(0, 0)).y(), 0);
}

TEST_F(HelpViewTest, ContentsBoxLinksSixteenTopicsInOrder)
{
    auto view = shownPage(library());
    QStringList labels;
    for (QPushButton *link : view->contentsLinks())
        labels << link->text();
    EXPECT_EQ(labels, HelpTexts::contentsLinks());
    EXPECT_EQ(labels.size(), 16);
    EXPECT_EQ(labels.last(), QStringLiteral("Open Source Notices"));
    EXPECT_FALSE(labels.contains(QStringLiteral("DaVinci Resolve")));

    // The labels were collected by walking contentsLinks(), so an index in one list fits the
    // other.
    QPushButton *troubleshooting = view->contentsLinks().at(labels.indexOf(QStringLiteral("Troubleshooting")));
    troubleshooting->click();
    EXPECT_EQ(view->verticalScrollBar()->value(),
              std::min(view->anchorOffset(QStringLiteral("Troubleshooting")), view->verticalScrollBar()->maximum()));
}

TEST_F(HelpViewTest, NoticesAreCollapsedOnEveryNewPage)
{
    auto first = shownPage(library());
    ASSERT_TRUE(first->noticesDisclosure());
    EXPECT_FALSE(first->noticesContent()->isVisible());
    first->noticesDisclosure()->click();
    EXPECT_TRUE(first->noticesContent()->isVisible());
    bool namesRepository = false;
    // One matching label is enough; the flag stays true once it is set.
    for (const QLabel *label : first->noticesContent()->findChildren<QLabel *>())
        namesRepository |= label->text().contains(QStringLiteral("GNU GPL v2 or later. Runs as an external process. Syncs from https://"));
    EXPECT_TRUE(namesRepository);

    // Built while the first page is still open and expanded, which shows that the state is neither
    // shared between pages nor stored.
    auto second = shownPage(library());
    EXPECT_FALSE(second->noticesContent()->isVisible());
    EXPECT_FALSE(second->noticesDisclosure()->isChecked());
}

TEST_F(HelpViewTest, EveryClassifiedErrorNamesExactlyOneEntry)
{
    const QList<HelpTexts::ErrorEntry> entries = HelpTexts::errorEntries();
    QSet<QString> ids;
    for (const HelpTexts::ErrorEntry &entry : entries)
        ids.insert(entry.anchor);
    // A set drops duplicates, so equal sizes mean that no two entries share an anchor.
    EXPECT_EQ(ids.size(), entries.size());
    EXPECT_EQ(entries.size(), 9);

    auto view = shownPage(library());
    // The debug panel's nine samples.
    const char *samples[] = {"ERROR: HTTP Error 403: Forbidden",
                             "ERROR: HTTP Error 429: Too Many Requests",
                             "ERROR: This video is private.",
                             "ERROR: Video unavailable",
                             "ERROR: Sign in to confirm your age.",
                             "ERROR: Unable to extract initial player response",
                             "Download timed out after 15 minutes (watchdog)",
                             "Network is unreachable",
                             "Something went wrong: exit code 1"};
    QSet<QString> reached;
    for (const char *raw : samples) {
        const QString anchor = classifyDownloadError(QString::fromUtf8(raw)).faqAnchor;
        // A classification may come without a help entry. Nine samples must still reach eight
        // different anchors, so at most one of them can end here or repeat an anchor.
        if (anchor.isEmpty())
            continue;
        // Zero would be a link that leads nowhere, two an ambiguous one.
        int named = 0;
        for (const HelpTexts::ErrorEntry &entry : entries) {
            if (entry.anchor == anchor) {
                ++named;
                EXPECT_EQ(firstText(view->anchorWidget(anchor)), entry.title) << raw;
            }
        }
        EXPECT_EQ(named, 1) << raw;
        reached.insert(anchor);
    }
    // Eight entries are reached from a failed download; "no internet" only by scrolling.
    EXPECT_EQ(reached.size(), 8);
    EXPECT_FALSE(reached.contains(QStringLiteral("error-no-internet")));
    EXPECT_TRUE(view->anchorWidget(QStringLiteral("error-no-internet")));
    // The entries and the general message send the user to Update Core where it is: here.
    EXPECT_TRUE(classifyDownloadError(QStringLiteral("boom")).message.endsWith(QStringLiteral("option in Help.")));
    // Positions 5 and 8 depend on the order of errorEntries(); moving an entry there means
    // changing these two lines.
    EXPECT_TRUE(entries.at(5).explanation.contains(QStringLiteral("Update Core option in Help")));
    EXPECT_TRUE(entries.at(8).explanation.contains(QStringLiteral("Update Core (yt-dlp) in Help")));
}

TEST_F(HelpViewTest, TheSampleProjectAndPrivacyLinksLandOnTheirHeadings)
{
    auto view = shownPage(library());
    for (const QString &anchor : {QStringLiteral("Try a Sample Project"), QStringLiteral("Privacy")}) {
        QWidget *target = view->anchorWidget(anchor);
        ASSERT_TRUE(target) << anchor.toStdString();
        EXPECT_EQ(firstText(target), anchor);
        EXPECT_GT(target->height(), 0);
    }
    // The restore entry follows the topic it belongs to, before the privacy section.
    const int topic = view->anchorOffset(QStringLiteral("My History Is Missing Or Broken!"));
    // Mapped into the content widget, which gives a distance from the top of the page that can be
    // compared with the anchor offsets.
    const int restore = view->slot(HelpView::Slot::Restore)->mapTo(view->widget(), QPoint(0, 0)).y();
    EXPECT_LT(topic, restore);
    EXPECT_LT(restore, view->anchorOffset(QStringLiteral("Privacy")));
}

TEST_F(HelpViewTest, HandOverThroughTheWindowController)
{
    HelpWindowController &help = HelpWindowController::shared();
    Defaults &defaults = settings();

    // Both keys: the page goes to Update Core and sweeps; the anchor is consumed and ignored.
    defaults.setHelpOpenedFromError(true);
    defaults.setHelpScrollAnchor(QStringLiteral("error-timeout"));
    // The keys have to be written before this call, because they are read when the page is built.
    // Their absence below shows that both were taken.
    help.showWindow();
    HelpView *page = openHelpPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(defaults.contains(Defaults::Key::HelpScrollAnchor));
    EXPECT_FALSE(defaults.contains(Defaults::Key::HelpOpenedFromError));
    EXPECT_EQ(page->presenter()->updateCoreHeadingTone(), HelpPagePresenter::HeadingTone::Sweep);
    const QString updateCore = QStringLiteral("Update Core (yt-dlp)");
    // This page keeps the default scroll delay, so the position changes some time after the window
    // is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->verticalScrollBar()->value() > 0; }, kEventLimitMs));
    EXPECT_EQ(page->verticalScrollBar()->value(), page->anchorOffset(updateCore));

    // A key written while the page is on screen changes nothing on it.
    defaults.setHelpScrollAnchor(QStringLiteral("error-private"));
    // Without an anchor, a window that is already open keeps the page it has.
    help.showWindow(std::nullopt);
    EXPECT_EQ(openHelpPage(), page);
    // Proving that no scroll happens takes a wait as long as a scroll would need; checked at once,
    // the position would be unchanged in either case.
    ASSERT_TRUE(waitOutTimer(HelpPagePresenter::defaultScrollDelayMs)); // a scroll asked for has come
    EXPECT_EQ(page->verticalScrollBar()->value(), page->anchorOffset(updateCore));
    // The open page left the key in place, so it is removed by hand before the next step.
    defaults.remove(Defaults::Key::HelpScrollAnchor);

    // An anchor passed with the window open rebuilds the page at that entry.
    help.showWindow(QStringLiteral("error-rate-limited"));
    HelpView *rebuilt = openHelpPage();
    ASSERT_NE(rebuilt, page);
    // The sweep belongs to an opening from an error, and that key was used up by the first page.
    EXPECT_EQ(rebuilt->presenter()->updateCoreHeadingTone(), HelpPagePresenter::HeadingTone::Default);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt->verticalScrollBar()->value() > 0; }, kEventLimitMs));
    EXPECT_EQ(rebuilt->verticalScrollBar()->value(), rebuilt->anchorOffset(QStringLiteral("error-rate-limited")));

    // An unknown anchor leaves the page at its top, and is removed all the same.
    help.showWindow(QStringLiteral("error-nonexistent"));
    HelpView *unknown = openHelpPage();
    ASSERT_NE(unknown, rebuilt);
    EXPECT_FALSE(defaults.contains(Defaults::Key::HelpScrollAnchor));
    // A value of 0 proves something only after the delay has passed, since every new page starts
    // there.
    ASSERT_TRUE(waitOutTimer(HelpPagePresenter::defaultScrollDelayMs)); // a scroll asked for has come
    EXPECT_EQ(unknown->verticalScrollBar()->value(), 0);
    // The controller is shared, so the window would otherwise stay open after this test.
    unknown->close();
}
