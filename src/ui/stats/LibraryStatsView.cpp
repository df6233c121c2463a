#include "ui/stats/LibraryStatsView.h"

#include "core/stats/ReconcileCoordinator.h"
#include "ui/stats/LibraryStatsPresenter.h"
#include "ui/stats/PlatformRing.h"
#include "ui/stats/ReconcileSheet.h"
#include "ui/stats/StatsParts.h"
#include "ui/stats/TimelineBlock.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/RevealFile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

using MainStyle::Tone;

namespace {

// The summary, the ring's chart, the ring, the ranked lists, the recent files, the badges, the
// timeline's chart, the timeline.
constexpr int kFillStages = 8;
// Between two stages of a fill: long enough that the event loop runs its due timers in between.
constexpr std::chrono::milliseconds kStagePause{1};

// Deletes an item taken out of a layout with what it shows, nested layouts included.
void discard(QLayoutItem *item)
{
    if (QLayout *layout = item->layout()) {
        while (QLayoutItem *inner = layout->takeAt(0))
            discard(inner);
    }
    delete item->widget();
    delete item;
}

// Removes everything of a block but its heading.
void clearBelowHeading(QVBoxLayout *column)
{
    while (column->count() > 1)
        discard(column->takeAt(1));
}

// Two blocks side by side, aligned at the top, 24 apart, sharing the width.
QHBoxLayout *pair(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return row;
}

} // namespace

LibraryStatsView::LibraryStatsView(LibraryStatsPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    m_presenter->setParent(this);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    m_summary = new QWidget(content);
    m_summary->setObjectName(QStringLiteral("summary"));
    auto *summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(30);
    column->addWidget(m_summary);

    column->addWidget(MainStyle::divider(content));
    column->addLayout(pair(block(QStringLiteral("platformBlock"), QStringLiteral("by platform"), 8, &m_platforms),
                           block(QStringLiteral("sourcesBlock"), QStringLiteral("top sources"), 8, &m_sources)));
    column->addWidget(MainStyle::divider(content));
    column->addLayout(pair(block(QStringLiteral("projectBlock"), QStringLiteral("by project label"), 8, &m_projects),
                           block(QStringLiteral("recentBlock"), QStringLiteral("recently added"), 8, &m_recent)));
    column->addWidget(MainStyle::divider(content));
    m_timeline = new TimelineBlock(m_presenter, content);
    column->addLayout(pair(block(QStringLiteral("typeBlock"), QStringLiteral("by type"), 10, &m_types), m_timeline));
    column->addWidget(MainStyle::divider(content));

    auto *footer = new QHBoxLayout;
    footer->setSpacing(30);
    m_reports = new QWidget(content);
    m_reports->setObjectName(QStringLiteral("reportsBlock"));
    auto *reportsColumn = new QVBoxLayout(m_reports);
    reportsColumn->setContentsMargins(0, 0, 0, 0);
    reportsColumn->setSpacing(4);
    m_reportsCount = MainStyle::label(QString(), 24, Tone::Primary, QFont::DemiBold, m_reports);
    m_reportsCount->setObjectName(QStringLiteral("reportsCount"));
    reportsColumn->addWidget(m_reportsCount);
    reportsColumn->addWidget(MainStyle::label(QStringLiteral("source reports analyzed"), 10, Tone::Secondary, QFont::Normal, m_reports));
    footer->addWidget(m_reports, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    auto *open = new QPushButton(QStringLiteral("open library in file manager"), content);
    open->setObjectName(QStringLiteral("openLibraryButton"));
    open->setFont(MainStyle::font(11));
    open->setAutoDefault(false);
    footer->addWidget(open, 0, Qt::AlignVCenter);
    column->addLayout(footer);
    column->addStretch(1);
    scroll->setWidget(content);

    connect(open, &QPushButton::clicked, m_presenter, [this] { m_presenter->openLibraryFolder(); });
    connect(m_presenter, &LibraryStatsPresenter::figuresChanged, this, &LibraryStatsView::fillInStages);
    connect(m_presenter, &LibraryStatsPresenter::diskUsageChanged, this, &LibraryStatsView::fillSummary);
    connect(m_presenter, &LibraryStatsPresenter::folderNotShown, this,
            [this](const QString &folder) { RevealFile::sayFolderNotShown(folder, this); });
    connect(m_presenter, &LibraryStatsPresenter::reportsAnalyzedChanged, this, &LibraryStatsView::fillFooter);
    connect(&m_presenter->reconcile(), &ReconcileCoordinator::showSheetChanged, this, &LibraryStatsView::showSheet);
    // The figures of no entries, until the first load's arrive: a few labels, and in place of the
    // ring, which draws nothing without slices, as much empty room, so the chart is not built twice.
    fillSummary();
    auto *noRing = new QWidget(m_platforms->parentWidget());
    noRing->setFixedHeight(PlatformRing::height({}));
    m_platforms->addWidget(noRing);
    fillRanked();
    fillRecent();
    fillTypes();
    m_timeline->refresh();
    fillFooter();
}

LibraryStatsView::~LibraryStatsView() = default;

void LibraryStatsView::fillInStages()
{
    m_fillsDue = kFillStages;
    fillStage(++m_fillGeneration);
}

void LibraryStatsView::fillStage(quint64 generation)
{
    // Each stage waits for a timer: queued as a call, the next stage was posted while the one
    // before ran, and the event loop took the posted stages one after another ahead of its
    // timers, among them the window's own repaint, so that several stages and their painting
    // made one long turn.
    QTimer::singleShot(kStagePause, this, [this, generation] {
        if (generation != m_fillGeneration)
            return;
        switch (kFillStages - m_fillsDue) {
        case 0: fillSummary(); break;
        case 1: buildRing(); break;
        case 2: fillPlatforms(); break;
        case 3: fillRanked(); break;
        case 4: fillRecent(); break;
        case 5: fillTypes(); break;
        case 6: m_timeline->make(); break;
        default: m_timeline->showMade(); break;
        }
        if (--m_fillsDue == 0)
            Q_EMIT filled();
        else
            fillStage(generation);
    });
}

QWidget *LibraryStatsView::block(const QString &name, const QString &heading, int spacing, QVBoxLayout **column)
{
    auto *widget = new QWidget(this);
    widget->setObjectName(name);
    *column = new QVBoxLayout(widget);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    (*column)->setAlignment(Qt::AlignTop);
    (*column)->addWidget(StatsParts::heading(heading, widget));
    return widget;
}

void LibraryStatsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown by the program (not a restore from the task bar): load, as each new window does.
    if (!event->spontaneous())
        m_presenter->load();
}

void LibraryStatsView::fillSummary()
{
    const QList<std::pair<QString, QString>> summary = m_presenter->summary();
    // The same boxes as shown (as at every fill but the first): only their values change, and the
    // boxes' wrapped captions are not laid out again.
    QLayout *row = m_summary->layout();
    bool same = row->count() == summary.size();
    for (int i = 0; same && i < row->count(); ++i) {
        QWidget *box = row->itemAt(i)->widget();
        same = box && box->objectName() == QStringLiteral("statBox.") + summary.at(i).first;
    }
    if (same) {
        for (int i = 0; i < row->count(); ++i)
            row->itemAt(i)->widget()->findChild<QLabel *>(QStringLiteral("value"))->setText(summary.at(i).second);
        return;
    }
    while (QLayoutItem *item = row->takeAt(0))
        discard(item);
    for (const auto &[label, value] : summary) {
        QWidget *box = StatsParts::statBox(label, value, m_summary);
        box->setObjectName(QStringLiteral("statBox.") + label);
        static_cast<QHBoxLayout *>(row)->addWidget(box, 1, Qt::AlignVCenter);
    }
}

void LibraryStatsView::buildRing()
{
    // A chart of an earlier fill that never reached its view goes here.
    m_ringChart.reset(PlatformRing::chart(m_presenter->figures().displayPlatformCounts,
                                          m_presenter->sliceLabelThreshold(),
                                          m_platforms->parentWidget()->palette().color(QPalette::Window)));
}

void LibraryStatsView::fillPlatforms()
{
    clearBelowHeading(m_platforms);
    m_platforms->addWidget(PlatformRing::view(m_ringChart.release(), m_presenter->figures().displayPlatformCounts,
                                              m_platforms->parentWidget()));
}

void LibraryStatsView::fillRanked()
{
    clearBelowHeading(m_sources);
    for (const NamedCount &source : m_presenter->figures().topSources)
        m_sources->addWidget(StatsParts::countRow(source.name, source.count, false, m_sources->parentWidget()));

    clearBelowHeading(m_projects);
    for (const NamedCount &project : m_presenter->shownProjects()) {
        const bool untagged = project.name == LibraryStats::untaggedLabel();
        m_projects->addWidget(StatsParts::countRow(project.name, project.count, untagged, m_projects->parentWidget()));
    }
}

void LibraryStatsView::fillRecent()
{
    clearBelowHeading(m_recent);
    for (const RecentEntry &recent : m_presenter->figures().recentEntries) {
        auto *row = new QWidget(m_recent->parentWidget());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        auto *title = new StatsParts::FadingLabel(recent.title, row);
        title->setFont(MainStyle::font(10));
        QLabel *date = new QLabel(recent.date, row);
        date->setTextFormat(Qt::PlainText);
        date->setFont(MainStyle::monoFont(10));
        MainStyle::setTone(date, Tone::Tertiary);
        line->addWidget(title, 1, Qt::AlignTop);
        line->addWidget(date, 0, Qt::AlignTop);
        m_recent->addWidget(row);
    }
}

void LibraryStatsView::fillTypes()
{
    clearBelowHeading(m_types);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(12);
    for (const TypeBadge &badge : m_presenter->badges())
        badges->addWidget(StatsParts::typeBadge(badge.label, badge.count, badge.colour, m_types->parentWidget()));
    badges->addStretch(1);
    m_types->addLayout(badges);
}

void LibraryStatsView::fillFooter()
{
    const qint64 reports = m_presenter->reportsAnalyzed();
    m_reportsCount->setText(QString::number(reports));
    m_reports->setVisible(reports >= 1);
}

void LibraryStatsView::showSheet(bool show)
{
    if (show && !m_sheet) {
        m_sheet = new ReconcileSheet(m_presenter->reconcile(), m_presenter->library(), this);
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_sheet->open();
    } else if (!show && m_sheet && m_sheet->isVisible()) {
        m_sheet->close();
    }
}
