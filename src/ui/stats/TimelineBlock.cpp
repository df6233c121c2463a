/*
 * Shows the presenter's timeline under a week/month toggle. A click only sets the choice in the
 * presenter, whose showWeeklyChanged signal then runs refresh(), so a change made elsewhere
 * updates the block too. Rebuilding has two stages: make() leaves a hidden widget in m_made, and
 * showMade() moves it to m_content, the one in the layout. The constructor adds no content, so
 * only the header shows until the first rebuild.
 */
#include "ui/stats/TimelineBlock.h"

#include "ui/stats/ChartModule.h"
#include "ui/stats/LibraryStatsPresenter.h"
#include "ui/stats/StatsParts.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

QPushButton *toggleButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(text + QStringLiteral("Button"));
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(MainStyle::font(9));
    return button;
}

QWidget *barChart(const QList<NamedCount> &pairs, const QString &unit, QWidget *parent)
{
    QColor fill = Symbols::accent(parent);
    fill.setAlphaF(0.7f);
    return ChartModule::barChart(pairs, unit, {fill, Symbols::secondary(parent), MainStyle::font(8), MainStyle::font(9)},
                                 parent);
}

} // namespace

TimelineBlock::TimelineBlock(LibraryStatsPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(StatsParts::heading(QStringLiteral("downloaded/imported over time"), this));
    header->addStretch(1);
    m_week = toggleButton(QStringLiteral("week"), this);
    m_month = toggleButton(QStringLiteral("month"), this);
    header->addWidget(m_week);
    header->addWidget(m_month);
    m_column->addLayout(header);
    // The header is item 0 and this stretch item 1; showMade() inserts the content at 1, between
    // them, so the stretch keeps it up against the header.
    m_column->addStretch(1);

    // With the presenter as context, the connection ends when the presenter goes, and a later
    // click calls nothing.
    connect(m_week, &QPushButton::clicked, m_presenter, [this] { m_presenter->setShowWeekly(true); });
    connect(m_month, &QPushButton::clicked, m_presenter, [this] { m_presenter->setShowWeekly(false); });
    connect(m_presenter, &LibraryStatsPresenter::showWeeklyChanged, this, &TimelineBlock::refresh);
}

void TimelineBlock::styleToggle()
{
    const QColor primary = Symbols::primary(this);
    const QString selected = QStringLiteral("QPushButton { border: none; border-radius: 3px; padding: 2px 6px;"
                                            " background: rgba(%1, %2, %3, 26); }")
                                 .arg(primary.red())
                                 .arg(primary.green())
                                 .arg(primary.blue());
    const QString plain = QStringLiteral("QPushButton { border: none; border-radius: 3px; padding: 2px 6px;"
                                         " background: transparent; }");
    m_week->setStyleSheet(m_presenter->showWeekly() ? selected : plain);
    m_month->setStyleSheet(m_presenter->showWeekly() ? plain : selected);
}

void TimelineBlock::refresh()
{
    make();
    showMade();
}

void TimelineBlock::make()
{
    // Drops a widget made earlier but not yet shown. After showMade() the pointer is null and this
    // does nothing; each branch below sets it again.
    delete m_made;
    const QList<NamedCount> &pairs = m_presenter->timeline();
    // Made as a child of the visible block, it stays hidden until the layout takes it.
    if (pairs.isEmpty()) {
        m_made = MainStyle::label(QStringLiteral("no data yet"), 11, MainStyle::Tone::Tertiary, QFont::Normal, this);
        m_made->setObjectName(QStringLiteral("noData"));
    } else if (pairs.size() == 1) {
        m_made = StatsParts::countRow(pairs.constFirst().name, pairs.constFirst().count, false, this);
        m_made->setObjectName(QStringLiteral("singlePeriod"));
    } else {
        m_made = barChart(pairs, m_presenter->timelineUnit(), this);
        // Resizes that arrive before showMade() are ignored, as the filter acts only on m_content;
        // showMade() places the first marks itself.
        m_made->installEventFilter(this);
    }
}

void TimelineBlock::showMade()
{
    if (!m_made)
        return;
    // Restyled here and not in make(), so that the toggle changes together with the content it
    // stands for.
    styleToggle();
    // Never the sender of the change, so it can go at once.
    delete m_content;
    // A new chart has no marks yet. A computed step is at least 1, so 0 cannot match one and the
    // old chart's step is not carried over.
    m_markStep = 0;
    m_content = std::exchange(m_made, nullptr);
    m_column->insertWidget(1, m_content);
    placeMarks();
}

bool TimelineBlock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        placeMarks();
    return QWidget::eventFilter(watched, event);
}

void TimelineBlock::placeMarks()
{
    // Only a chart has marks: a block without one must not load the chart module for nothing.
    if (m_content->objectName() != QLatin1String("timelineChart"))
        return;
    // The step is how many periods lie between two labels. With 30 periods in a 600-pixel chart
    // each bar has 20 pixels; if the widest name and its spacing need 50, the step is 50 / 20
    // rounded up, 3, and periods 0, 3, 6 and so on are labelled. Passing the last step back lets a
    // resize that does not change it keep the present labels.
    m_markStep = ChartModule::placeMarks(m_content, m_presenter->timeline(), m_markStep);
}
