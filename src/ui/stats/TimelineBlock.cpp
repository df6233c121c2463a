#include "ui/stats/TimelineBlock.h"

#include "ui/stats/LibraryStatsPresenter.h"
#include "ui/stats/StatsParts.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QEvent>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype kMostLabelledBars = 24;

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
    auto *set = new QBarSet(QStringLiteral("Count"));
    qint64 highest = 0;
    for (const NamedCount &pair : pairs) {
        *set << qreal(pair.count);
        highest = std::max(highest, pair.count);
    }
    QColor fill = Symbols::accent(parent);
    fill.setAlphaF(0.7f);
    set->setColor(fill);
    set->setBorderColor(Qt::transparent);
    set->setLabelColor(Symbols::secondary(parent));
    set->setLabelFont(MainStyle::font(8));

    auto *series = new QBarSeries;
    series->setName(unit);
    series->append(set);
    // Counts over bars too narrow for them would run into one another: shown up to this many.
    series->setLabelsVisible(pairs.size() <= kMostLabelledBars);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(12);
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();

    // The bars stand at 0, 1, 2, ... on a hidden value axis; the labels the reader sees are drawn
    // by the marks axis below, which shows every label it has room for whole. (A category axis of
    // every period, even with its labels hidden, made a text item per period each time the chart
    // was laid out.)
    auto *periods = new QValueAxis;
    periods->setRange(-0.5, double(pairs.size()) - 0.5);
    periods->setVisible(false);
    chart->addAxis(periods, Qt::AlignBottom);
    series->attachAxis(periods);
    auto *marks = new QCategoryAxis;
    marks->setObjectName(QStringLiteral("periodMarks"));
    marks->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bar n stands at n, half a bar in from either edge.
    marks->setRange(-0.5, double(pairs.size()) - 0.5);
    marks->setStartValue(-0.5);
    marks->setGridLineVisible(false);
    marks->setLineVisible(false);
    marks->setLabelsFont(MainStyle::font(9));
    marks->setLabelsColor(Symbols::secondary(parent));
    chart->addAxis(marks, Qt::AlignBottom);
    auto *counts = new QValueAxis;
    // Room above the tallest bar for its count.
    counts->setRange(0, double(highest) * 1.25);
    counts->setVisible(false);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);

    return StatsParts::chartView(chart, QStringLiteral("timelineChart"), 120, parent);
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
    m_column->addStretch(1);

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
    styleToggle();
    // Never the sender of the change, so it can go at once.
    delete m_content;
    m_markStep = 0;
    const QList<NamedCount> &pairs = m_presenter->timeline();
    if (pairs.isEmpty()) {
        m_content = MainStyle::label(QStringLiteral("no data yet"), 11, MainStyle::Tone::Tertiary, QFont::Normal, this);
        m_content->setObjectName(QStringLiteral("noData"));
    } else if (pairs.size() == 1) {
        m_content = StatsParts::countRow(pairs.constFirst().name, pairs.constFirst().count, false, this);
        m_content->setObjectName(QStringLiteral("singlePeriod"));
    } else {
        m_content = barChart(pairs, m_presenter->timelineUnit(), this);
        m_content->installEventFilter(this);
    }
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
    auto *view = qobject_cast<QChartView *>(m_content);
    if (!view)
        return;
    const auto axes = view->chart()->axes(Qt::Horizontal);
    QCategoryAxis *marks = nullptr;
    for (QAbstractAxis *axis : axes) {
        if (axis->objectName() == QLatin1String("periodMarks"))
            marks = qobject_cast<QCategoryAxis *>(axis);
    }
    const QList<NamedCount> &pairs = m_presenter->timeline();
    if (!marks || pairs.isEmpty())
        return;
    // Every step-th period is labelled, the step the least that gives each label its whole width
    // and a gap; with a few periods that is every one.
    const QFontMetrics metrics(marks->labelsFont());
    int widest = 0;
    for (const NamedCount &pair : pairs)
        widest = std::max(widest, metrics.horizontalAdvance(pair.name));
    const qreal perBar = std::max<qreal>(1, qreal(view->width()) / qreal(pairs.size()));
    const int step = std::max(1, int(std::ceil((widest + metrics.averageCharWidth() * 2) / perBar)));
    if (step == m_markStep && marks->count() > 0)
        return;
    m_markStep = step;
    for (const QString &label : marks->categoriesLabels())
        marks->remove(label);
    for (qsizetype n = 0; n < pairs.size(); n += step)
        marks->append(pairs.at(n).name, double(n));
}
