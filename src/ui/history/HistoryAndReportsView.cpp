/*
 * Lays out the window and keeps it in step with its presenter: clicks go to the presenter, and its
 * signals come back to check a segment, refresh the banners or replace the tab's view. The current
 * tab view is held in m_current and made by the builder function passed in, so a tab's widgets
 * keep nothing between visits. Banner frames are made on demand and then reused, with their text,
 * format and spacing set again each time they are shown.
 */
#include "ui/history/HistoryAndReportsView.h"

#include "ui/history/HistoryAndReportsPresenter.h"
#include "ui/history/HistoryDivider.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/HistoryTabView.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/shell/WindowServices.h"
#include "ui/widgets/TourBannerFrame.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order on screen, left to right. Button ids come from the enum values, not from the position
// here, so reordering changes only the look.
constexpr HistoryTab tabs[] = {HistoryTab::History, HistoryTab::SourceReport};

} // namespace

HistoryAndReportsView::HistoryAndReportsView(HistoryAndReportsPresenter *presenter, TabBuilder builder, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_build(std::move(builder))
    , m_column(new QVBoxLayout(this))
    , m_tabs(new QButtonGroup(this))
    , m_body(new QVBoxLayout)
{
    presenter->setParent(this);
    QVBoxLayout *column = m_column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The segmented control: one checkable segment per tab, history on the left.
    auto *control = new QWidget(this);
    // 280 for the segments plus the row's left and right margins of 16 each.
    control->setMaximumWidth(280 + 32);
    auto *segments = new QHBoxLayout(control);
    segments->setContentsMargins(16, 10, 16, 10);
    segments->setSpacing(0);
    for (const HistoryTab tab : tabs) {
        auto *segment = new QPushButton(historyTabText(tab), control);
        segment->setCheckable(true);
        segment->setChecked(tab == presenter->selectedTab());
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_tabs->addButton(segment, int(tab));
        segments->addWidget(segment);
    }
    m_tabs->setExclusive(true);
    auto *controlRow = new QHBoxLayout;
    controlRow->addStretch();
    controlRow->addWidget(control);
    controlRow->addStretch();
    column->addLayout(controlRow);
    column->addWidget(historyDivider(this));
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body, 1);

    // idClicked follows a click, not setChecked(), so checking the button in the handler below
    // does not come back here.
    connect(m_tabs, &QButtonGroup::idClicked, presenter, [presenter](int id) { presenter->setSelectedTab(HistoryTab(id)); });
    connect(presenter, &HistoryAndReportsPresenter::selectedTabChanged, this, [this](HistoryTab tab) {
        m_tabs->button(int(tab))->setChecked(true);
        rebuildTab();
    });
    // A report tab that is not on show does not exist; it gets the new timeline when it is next
    // built.
    connect(presenter, &HistoryAndReportsPresenter::timelineChanged, this, [this] {
        if (m_presenter->selectedTab() == HistoryTab::SourceReport)
            rebuildTab();
    });
    connect(presenter, &HistoryAndReportsPresenter::demoRowsChanged, this, [this] {
        if (m_presenter->selectedTab() == HistoryTab::History)
            rebuildTab();
    });
    connect(presenter, &HistoryAndReportsPresenter::bannerChanged, this, &HistoryAndReportsView::refreshBanners);

    // No signal announces the presenter's starting state, so it is drawn directly.
    refreshBanners();
    rebuildTab();
}

// Builds the slot's frame on first use. The slot is a reference so that its address tells which
// banner is meant: a sync banner made first goes in at 0, and a tour banner made later also goes
// in at 0, pushing the sync banner to 1.
TourBannerFrame *HistoryAndReportsView::banner(TourBannerFrame *&slot)
{
    if (slot)
        return slot;
    auto *banner = new TourBannerFrame(this);
    // refreshBanners() finds these two labels by their positions, 0 and 1, in the text column.
    banner->addTextLine(12)->setTextInteractionFlags(Qt::NoTextInteraction);
    banner->addTextLine(12)->setTextInteractionFlags(Qt::NoTextInteraction);
    banner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    banner->hide();
    connect(banner->nextButton(), &QPushButton::clicked, m_presenter, &HistoryAndReportsPresenter::next);
    connect(banner->prevButton(), &QPushButton::clicked, m_presenter, &HistoryAndReportsPresenter::previous);
    connect(banner->skipButton(), &QPushButton::clicked, m_presenter, &HistoryAndReportsPresenter::skipTour);
    // The tour's banner above the sync's, both above the tab control.
    m_column->insertWidget(&slot == &m_tourBanner || !m_tourBanner ? 0 : 1, banner);
    slot = banner;
    return banner;
}

QPushButton *HistoryAndReportsView::tabButton(HistoryTab tab) const
{
    return qobject_cast<QPushButton *>(m_tabs->button(int(tab)));
}

void HistoryAndReportsView::refreshBanners()
{
    const HistoryTourBanner banner = m_presenter->banner();
    for (TourBannerFrame **slot : {&m_tourBanner, &m_syncBanner}) {
        const bool shown = (slot == &m_tourBanner && banner.kind == HistoryTourBanner::Kind::Tour)
                           || (slot == &m_syncBanner && banner.kind == HistoryTourBanner::Kind::Sync);
        // Hides only a frame that was already built; going through banner() would create one just
        // to hide it.
        if (!shown) {
            if (*slot)
                (*slot)->hide();
            continue;
        }
        // The local variable banner hides the method of that name, hence the explicit this.
        TourBannerFrame *frame = this->banner(*slot);
        frame->show();
        const HistoryAndReportsPresenter::BannerLines text = HistoryAndReportsPresenter::bannerLines(banner);
        frame->textColumn()->setSpacing(text.spacing);
        for (int n = 0; n < 2; ++n) {
            auto *line = qobject_cast<QLabel *>(frame->textColumn()->itemAt(n)->widget());
            const bool rich = n == 0 && text.richFirstLine;
            // The frame is reused, so the format is set both ways: going back from page 5 to page
            // 4 must turn the first line from rich text to Markdown again.
            line->setTextFormat(rich ? Qt::RichText : Qt::MarkdownText);
            // Page 4 has a single line: value(1) then gives an empty string instead of reading
            // past the end, and the second label is hidden.
            line->setText(text.lines.value(n));
            line->setVisible(n < text.lines.size());
        }
        frame->prevButton()->setVisible(banner.showPrev);
    }
}

void HistoryAndReportsView::rebuildTab()
{
    if (m_current) {
        // The old tab may be the sender of what switched tabs: it goes once its handler is done.
        m_body->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
    const HistoryTab tab = m_presenter->selectedTab();
    // Everything is read from the presenter at this moment, so its state must be up to date before
    // a rebuild is asked for. The report never receives demo rows.
    m_current = m_build(tab, m_presenter->timelinePath(), m_presenter->fromDemo(),
                        tab == HistoryTab::History ? m_presenter->demoHistoryEntries() : std::nullopt);
    m_current->setParent(this);
    m_body->addWidget(m_current);
    // A child added to a parent already on screen stays hidden until it is shown.
    m_current->show();
}

void HistoryAndReportsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_presenter->appeared();
}

// A size is passed on only while this widget is itself a visible window. Maximised and full-screen
// sizes are left out, so that they do not become the size the next window opens at.
void HistoryAndReportsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The size the user gives the window, not the one it is built at.
    if (isWindow() && isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_presenter->rememberWindowSize(size());
}

HistoryAndReportsView::TabBuilder HistoryAndReportsView::tabBuilder(const WindowServices &services)
{
    return [services](HistoryTab tab, const QString &timelinePath, bool fromDemo,
                      const std::optional<QList<HistoryEntry>> &demoEntries) -> QWidget * {
    if (tab == HistoryTab::SourceReport) {
        auto *model = new ProjectAnalysisPresenter(timelinePath, fromDemo, services.library, services.settings,
                                                   services.diagnostics);
        // The handlers below run after this function has returned, so they copy this pointer
        // instead of referring to a local variable.
        WindowNavigator *navigator = &services.navigator;
        // The three reach the window at once: the tab switch deletes this screen (later) and builds
        // the history list, which then takes the filter.
        QObject::connect(model, &ProjectAnalysisPresenter::sourcesInHistoryRequested, model,
                         [navigator](const QStringList &videoIds, const QStringList &filenames, bool demo) {
                             navigator->showHistory(HistoryTab::History, QString(), demo);
                             navigator->switchToHistoryTab();
                             navigator->filterHistoryToSources(videoIds, filenames);
                         });
        QObject::connect(model, &ProjectAnalysisPresenter::historyTabRequested, navigator,
                         &WindowNavigator::switchToHistoryTab);
        QObject::connect(model, &ProjectAnalysisPresenter::helpRequested, model, [navigator] { navigator->showHelp(); });
        // Closing only hides the window, so the screen asking for it is still there afterwards.
        QObject::connect(model, &ProjectAnalysisPresenter::windowCloseRequested, navigator,
                         &WindowNavigator::closeHistory);
        return new ProjectAnalysisView(model);
    }
    // The timeline and demo flag play no part here: the optional rows alone tell the list model
    // about the demo.
    return new HistoryTabView(new HistoryTabPresenter(
        services, new HistoryListModel(services.library, demoEntries, HistoryListModel::WorkStart::WhenReleased)));
    };
}
