/*
 * Drives the debug panel by clicking its buttons and checks what each click leaves behind. Effects
 * are read where they land: records in the failed download store, signals on the shared bus and
 * the navigator, onboarding values in the settings, and the state held by the presenter. The
 * stored records outlive a view, while the set of active samples and the filter note belong to one
 * panel, and several tests depend on that split. The bus and the window controller are shared
 * objects, so tests attach their spies before the clicks they count.
 */
#include "../HandedServices.h"
#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/records/FailedDownloadStore.h"
#include "ui/debug/DebugFailedRow.h"
#include "ui/debug/DebugPanelPresenter.h"
#include "ui/debug/DebugWindowController.h"
#include "ui/debug/DebugWindowView.h"
#include "ui/shell/WindowNavigator.h"

#include "TempHome.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Accepts a window that is itself the view as well as one that holds the view somewhere among its
// children. A null window gives null, because qobject_cast passes null through and the last line
// checks for it, so callers assert on the result before using it.
DebugWindowView *panelIn(QWidget *window)
{
    if (auto *view = qobject_cast<DebugWindowView *>(window))
        return view;
    return window ? window->findChild<DebugWindowView *>() : nullptr;
}

// Keeps the order of the store, so comparing the result with an expected list checks the positions
// of the records as well as their presence.
QStringList urls(const QList<FailedDownload> &records)
{
    QStringList list;
    for (const FailedDownload &record : records)
        list.append(record.url);
    return list;
}

} // namespace

// Gives the panel a navigator whose help callback only notes the anchor it was handed, so help
// requests can be compared as a plain list.
class DebugPanelTest : public HandedServicesTest
{
protected:
    // Declared before the navigator, whose callback appends to it, so the list is built first and
    // destroyed last.
    QStringList helpCalls;
    WindowNavigator navigator{{.help = [this](const std::optional<QString> &anchor) {
        // An absent anchor is noted as "(none)" and an empty one as an empty string. The two cases
        // stay apart, which the anchor test needs for its first entry.
        helpCalls.append(anchor.value_or(QStringLiteral("(none)")));
    }}};
    // Each call builds a new presenter over the same settings, library and navigator. Two views in
    // one test therefore share what is stored, but not which samples are active.
    std::unique_ptr<DebugWindowView> makeView()
    {
        return std::make_unique<DebugWindowView>(new DebugPanelPresenter(settings(), library(), navigator));
    }
};

// Marks the first panel with one active sample and an open filter note, then tells reuse from
// renewal by whether those marks are still there.
TEST_F(DebugPanelTest, AClosedPanelComesBackFreshWhileAVisibleOneIsOnlyFronted)
{
    DebugWindowController &controller = DebugWindowController::shared();
    controller.showWindow();
    DebugWindowView *first = panelIn(controller.window());
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->widget()->minimumWidth(), 480);
    first->sampleButton(QStringLiteral("timeout"), QStringLiteral("trigger"))->click();
    first->button(QStringLiteral("trigger filter"))->click();
    // The window is still visible here, so this call has to return the same view with its one
    // active URL and its note intact.
    controller.showWindow();
    EXPECT_EQ(panelIn(controller.window()), first);
    EXPECT_EQ(first->presenter()->activeURLs().size(), 1);
    EXPECT_FALSE(first->filterNote()->isHidden());

    controller.window()->close();
    controller.showWindow();
    DebugWindowView *second = panelIn(controller.window());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->presenter()->activeURLs().isEmpty());
    EXPECT_FALSE(second->presenter()->filterActive());
    EXPECT_TRUE(second->filterNote()->isHidden());
    // With no sample active in the new panel, none of the "off" buttons may be enabled.
    for (const DebugSample &sample : DebugPanelPresenter::samples())
        EXPECT_FALSE(second->sampleButton(sample.label, QStringLiteral("off"))->isEnabled()) << sample.label.toStdString();
    // The controller is shared, so the window is closed here rather than left open for later
    // tests.
    controller.window()->close();
}

// Follows the samples through the store and the bus. The store ends up in the reverse of the
// sample order, while the signals arrive in the sample order itself.
TEST_F(DebugPanelTest, TriggerAllPutsTheNineSamplesFirstAndClearAllTakesThemOutEvenWhenNoneIsActive)
{
    // This record belongs to no sample. It shows that new records go in front of existing ones and
    // that clearing leaves foreign records alone.
    ASSERT_TRUE(FailedDownloadStore::log(QStringLiteral("https://example.org/older"), QStringLiteral("ERROR: older")));
    auto view = makeView();
    // A spy counts only from its construction, so both are created before the first click.
    QSignalSpy injected(&AppBus::shared(), &AppBus::debugInjectError);
    QSignalSpy cleared(&AppBus::shared(), &AppBus::debugClearError);

    view->button(QStringLiteral("trigger all"))->click();
    QStringList expected;
    // Each trigger puts its record at the front. Samples s0, s1 ... s8 thus end as s8 ... s1, s0,
    // followed by the older record, and prepending in a loop builds the same list.
    for (const DebugSample &sample : DebugPanelPresenter::samples())
        expected.prepend(sample.url);
    expected.append(QStringLiteral("https://example.org/older"));
    EXPECT_EQ(urls(FailedDownloadStore::load()), expected);
    // The first record comes from the last sample, whose URL is empty. Index 8 holds the first
    // sample, the 403 error, because eight later ones were put in front of it.
    EXPECT_EQ(FailedDownloadStore::load().first().url, QString());
    EXPECT_EQ(FailedDownloadStore::load().at(8).error, QStringLiteral("ERROR: HTTP Error 403: Forbidden"));
    // The count is asserted, not just expected, since the loop below reads indexes 0 to 8.
    ASSERT_EQ(injected.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(injected.at(i).at(0).toString(), DebugPanelPresenter::samples().at(i).label);
        EXPECT_EQ(injected.at(i).at(1).toString(), DebugPanelPresenter::samples().at(i).raw);
    }
    EXPECT_EQ(view->presenter()->activeURLs().size(), 9);

    // A fresh panel remembers nothing, yet "clear all" still removes every sample's record.
    auto fresh = makeView();
    fresh->button(QStringLiteral("clear all"))->click();
    EXPECT_EQ(urls(FailedDownloadStore::load()), QStringList{QStringLiteral("https://example.org/older")});
    // The signals go out for all nine samples as well, although this panel never triggered one, so
    // listeners are told to clear errors injected through the other panel.
    ASSERT_EQ(cleared.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(cleared.at(i).at(0).toString(), DebugPanelPresenter::samples().at(i).label);
}

// One row's life from idle to active and back: "off" is enabled only while the row is active, and
// a repeated trigger adds nothing.
TEST_F(DebugPanelTest, TriggerTwiceKeepsOneRecordAndOffWorksOnlyOnAnActiveRow)
{
    auto view = makeView();
    // The label serves twice, as the key that finds the row's buttons and as the argument expected
    // in the clear signal.
    const QString label = QStringLiteral("429 / rate limit");
    const QString url = QStringLiteral("https://www.tiktok.com/@user/video/debug429");
    QPushButton *trigger = view->sampleButton(label, QStringLiteral("trigger"));
    QPushButton *off = view->sampleButton(label, QStringLiteral("off"));
    EXPECT_FALSE(off->isEnabled());

    trigger->click();
    trigger->click();
    // Two clicks, one record: the second trigger must not leave a duplicate URL in the list.
    EXPECT_EQ(urls(FailedDownloadStore::load()), QStringList{url});
    EXPECT_TRUE(off->isEnabled());
    EXPECT_TRUE(view->presenter()->activeURLs().contains(url));

    // Created after the triggers, so the single signal counted below can only come from the "off"
    // click.
    QSignalSpy cleared(&AppBus::shared(), &AppBus::debugClearError);
    off->click();
    EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
    ASSERT_EQ(cleared.size(), 1);
    EXPECT_EQ(cleared.first().at(0).toString(), label);
    EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(view->presenter()->activeURLs().isEmpty());
}

// Measures three buttons before and after rows change state. A status text that took up space only
// while active would push the buttons below it and fail the comparison.
TEST_F(DebugPanelTest, SwitchingRowsOnAndOffMovesNothingBelowThem)
{
    auto view = makeView();
    // A fixed size keeps the width the same for all measurements, since wrapped text changes its
    // height with the width.
    view->resize(540, 680);
    view->show();
    QWidget *content = view->widget();
    // Positions are mapped to the content widget, so a shift in any nested layout shows up in the
    // rectangle.
    auto placeOf = [content](QWidget *w) {
        // Wrapped texts settle their heights over a few layout passes.
        for (int pass = 0; pass < 3; ++pass) {
            // Handles posted layout requests first, then activates the layout so that the geometry
            // is current when it is read.
            QCoreApplication::processEvents();
            content->layout()->activate();
        }
        return QRect(w->mapTo(content, QPoint(0, 0)), w->size());
    };
    QPushButton *trigger = view->sampleButton(QStringLiteral("generic"), QStringLiteral("trigger"));
    QPushButton *clearAll = view->button(QStringLiteral("clear all"));
    QPushButton *filter = view->button(QStringLiteral("trigger filter"));
    const QRect triggerBefore = placeOf(trigger);
    const QRect clearBefore = placeOf(clearAll);
    const QRect filterBefore = placeOf(filter);

    view->button(QStringLiteral("trigger all"))->click();
    EXPECT_EQ(placeOf(trigger), triggerBefore);
    EXPECT_EQ(placeOf(clearAll), clearBefore);
    EXPECT_EQ(placeOf(filter), filterBefore);
    filter->click();
    // This click also brings up the filter note, so only the size of the button is compared here,
    // not its place.
    EXPECT_EQ(placeOf(filter).size(), filterBefore.size());
    clearAll->click();
    EXPECT_EQ(placeOf(trigger), triggerBefore);
    EXPECT_EQ(placeOf(clearAll), clearBefore);
}

// The empty anchor comes first and the others follow in alphabetical order. Each one also names
// the button that opens help at that anchor.
TEST_F(DebugPanelTest, TheAnchorListHoldsEachSampleAnchorOnceInOrderAndOpensHelpThere)
{
    const QStringList expected = {QString(),
                                  QStringLiteral("error-age-gated"),
                                  QStringLiteral("error-extractor"),
                                  QStringLiteral("error-general"),
                                  QStringLiteral("error-network-blocked"),
                                  QStringLiteral("error-private"),
                                  QStringLiteral("error-rate-limited"),
                                  QStringLiteral("error-timeout"),
                                  QStringLiteral("error-unavailable")};
    EXPECT_EQ(DebugPanelPresenter::anchors(), expected);
    auto view = makeView();
    for (const QString &anchor : expected) {
        QPushButton *link = view->button(anchor);
        ASSERT_NE(link, nullptr) << anchor.toStdString();
        link->click();
    }
    // The first entry must arrive as an empty string. Had the panel passed no anchor at all, the
    // callback would have noted "(none)" and the lists would differ.
    EXPECT_EQ(helpCalls, expected);
    // The preview of a sample: its address, the classifier's message, "more" whatever the anchor.
    const QList<DebugFailedRow *> rows = view->findChildren<DebugFailedRow *>();
    // One preview row for each sample, asserted before the first and last rows are read.
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows.first()->failed().date, QStringLiteral("2026-03-11 10:00"));
    EXPECT_EQ(rows.last()->failed().url, QString());
}

// Files that are merely not logged leave the banner green in meaning: ok stays true and the title
// counts no issues for them.
TEST_F(DebugPanelTest, TheIntegrityPreviewsCountOnlyMissingFilesAndOrphansAsIssues)
{
    struct Case
    {
        const char *caption;
        const char *symbol;
        const char *title;
        QStringList further;
        bool ok;
    };
    // The title adds missing files and orphans only: "all three" has 1 missing and 3 orphaned,
    // giving 4 issues, while its 2 unlogged files appear just as a further text. "adopt" is
    // expected exactly where something is not logged. The title switches between "issue" and
    // "issues", but "2 missing file" keeps its singular form.
    const QList<Case> cases = {
        {"no issues", "checkmark.circle", "library integrity: ok", {}, true},
        {"3 not logged", "checkmark.circle", "library integrity: ok", {QStringLiteral("3 not logged"), QStringLiteral("adopt")}, true},
        {"2 missing files", "checklist.unchecked", "library integrity: 2 issues", {QStringLiteral("2 missing file")}, false},
        {"1 orphaned", "checklist.unchecked", "library integrity: 1 issue", {QStringLiteral("1 orphaned metadata")}, false},
        {"all three", "checklist.unchecked", "library integrity: 4 issues",
         {QStringLiteral("2 not logged"), QStringLiteral("1 missing file"), QStringLiteral("3 orphaned metadata"), QStringLiteral("adopt")}, false},
    };
    const auto summaries = DebugPanelPresenter::bannerSummaries();
    // Cases and summaries are paired by index, so the order of the summaries is part of what is
    // tested, and unequal lengths must stop the loop.
    ASSERT_EQ(summaries.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(summaries.at(i).first, QString::fromUtf8(c.caption));
        const DebugBannerPreview preview = DebugPanelPresenter::fakeBanner(summaries.at(i).second);
        EXPECT_EQ(preview.symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(preview.title, QString::fromUtf8(c.title));
        EXPECT_EQ(preview.furtherTexts, c.further);
        EXPECT_EQ(preview.ok, c.ok);
    }
}

// Clicks the step buttons one after another on the same settings and compares all three stored
// values each time, so a button that touches a key it should leave alone is noticed.
TEST_F(DebugPanelTest, StepButtonsWriteTheirKeysAndTheValuesLineFollowsEveryWrite)
{
    Defaults &d = settings();
    auto view = makeView();
    struct Case
    {
        QString button;
        qint64 step, main, report;
    };
    // Starting from 2, 3 and 7 makes the first case meaningful: the entry card button has to bring
    // all three values to 0, not just the step.
    d.setOnboardingStep(2);
    d.setOnboardingMainStep(3);
    d.setOnboardingReportStep(7);
    // Each row holds the state after all clicks so far, so the order matters. "ms 4" sets the main
    // step to 4, and the next three rows still expect 4 because their buttons write only the step.
    QList<Case> cases = {
        {QStringLiteral("0 (entry card)"), 0, 0, 0},
        {QStringLiteral("ms 4 (proxies)"), 0, 4, 0},
        {QStringLiteral("1 (main phase)"), 1, 4, 0},
        {QStringLiteral("2 (report phase)"), 2, 4, 0},
        {QStringLiteral("3 (done)"), 3, 4, 0},
        {QStringLiteral("ms 0"), 3, 0, 0},
        {QStringLiteral("ms 3 (history)"), 3, 3, 0},
    };
    // Eleven more buttons, 0 to 10, change the report step alone; the other two values stay at 3
    // from the rows above.
    for (int n = 0; n <= 10; ++n)
        cases.append({QStringLiteral("rs %1").arg(n), 3, 3, n});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        QPushButton *b = view->button(c.button);
        ASSERT_NE(b, nullptr);
        b->click();
        EXPECT_EQ(d.onboardingStep(), c.step);
        EXPECT_EQ(d.onboardingMainStep(), c.main);
        EXPECT_EQ(d.onboardingReportStep(), c.report);
        // The text is read after a pass of the event loop, so an update that arrives queued has
        // been applied.
        QCoreApplication::processEvents();
        EXPECT_EQ(view->valuesLine()->text(),
                  QStringLiteral("step: %1  mainStep: %2  reportStep: %3").arg(c.step).arg(c.main).arg(c.report));
    }
    EXPECT_EQ(view->button(QStringLiteral("rs 11")), nullptr);

    // A value no button offers, written elsewhere, shows unchanged.
    d.setOnboardingMainStep(-2);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->valuesLine()->text(), QStringLiteral("step: 3  mainStep: -2  reportStep: 10"));
}

// Checks the order of two different signals as well as their content: the tab must be switched
// before the filter is sent.
TEST_F(DebugPanelTest, TriggerFilterSwitchesToHistoryThenSendsTheMadeUpIdsAndShowsTheNote)
{
    auto view = makeView();
    // Both handlers append to one list, which records their relative order; separate spies would
    // count the signals but not show which came first.
    QStringList calls;
    // The connections end with this object. It is declared after the list, so it goes first and no
    // handler can write to a list that is gone.
    QObject context;
    QObject::connect(&navigator, &WindowNavigator::historyTabRequested, &context, [&calls] { calls.append(QStringLiteral("switch")); });
    QObject::connect(&navigator, &WindowNavigator::historySourceFilterRequested, &context,
                     [&calls](const QStringList &ids, const QStringList &names) {
                         calls.append(QStringLiteral("filter %1 / %2").arg(ids.join(u','), names.join(u',')));
                     });
    EXPECT_TRUE(view->filterNote()->isHidden());
    view->button(QStringLiteral("trigger filter"))->click();
    // Nothing follows the slash because the list of names is sent empty; only the ids are filled
    // in.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("switch"),
                                  QStringLiteral("filter debug-vid-001,debug-vid-002,debug-vid-003 / ")}));
    EXPECT_FALSE(view->filterNote()->isHidden());
    EXPECT_TRUE(view->presenter()->filterActive());
}
