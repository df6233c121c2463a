// The chart module: the one place that links the charts library. The program loads it the first
// time the statistics window shows a chart (ui/stats/ChartModule.h), so a start that shows none
// never pays for the library and the OpenGL libraries it brings.

#include "ui/stats/ChartModule.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype kMostLabelledBars = 24;

QObject *ringChart(const QList<NamedCount> &platforms, qint64 labelAbove, const ChartModule::RingLook &look)
{
    auto *chart = new QChart;
    chart->legend()->setVisible(false);

    auto *series = new QPieSeries;
    series->setHoleSize(0.5);
    series->setPieSize(ChartModule::kRingShare);
    for (const NamedCount &platform : platforms) {
        // The slice's own label is its count; the window's legend gives the name.
        QPieSlice *slice = series->append(QString::number(platform.count), qreal(platform.count));
        slice->setLabelVisible(platform.count > labelAbove);
        slice->setLabelPosition(QPieSlice::LabelInsideNormal);
        slice->setLabelColor(Qt::white);
        slice->setLabelFont(look.countFont);
        slice->setBorderWidth(1);
        slice->setBorderColor(look.edge);
    }
    chart->addSeries(series);
    return chart;
}

QList<QColor> sliceColours(QObject *made)
{
    QList<QColor> colours;
    if (auto *series = qobject_cast<QPieSeries *>(static_cast<QChart *>(made)->series().value(0))) {
        const QList<QPieSlice *> slices = series->slices();
        for (QPieSlice *slice : slices)
            colours << slice->color();
    }
    return colours;
}

QWidget *chartView(QObject *made, const QString &name, int height, QWidget *parent)
{
    auto *chart = static_cast<QChart *>(made);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(height);
    view->setFrameShape(QFrame::NoFrame);
    // The window shows through: no fill of the view's own. (A style sheet did the same, at the
    // price of a style of its own for the view and each of its parts.)
    view->setBackgroundBrush(Qt::NoBrush);
    view->viewport()->setAutoFillBackground(false);
    return view;
}

QWidget *barChart(const QList<NamedCount> &pairs, const QString &unit, const ChartModule::BarLook &look, QWidget *parent)
{
    auto *set = new QBarSet(QStringLiteral("Count"));
    qint64 highest = 0;
    for (const NamedCount &pair : pairs) {
        *set << qreal(pair.count);
        highest = std::max(highest, pair.count);
    }
    set->setColor(look.fill);
    set->setBorderColor(Qt::transparent);
    set->setLabelColor(look.secondary);
    set->setLabelFont(look.countFont);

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
    marks->setLabelsFont(look.marksFont);
    marks->setLabelsColor(look.secondary);
    chart->addAxis(marks, Qt::AlignBottom);
    auto *counts = new QValueAxis;
    // Room above the tallest bar for its count.
    counts->setRange(0, double(highest) * 1.25);
    counts->setVisible(false);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);

    return chartView(chart, QStringLiteral("timelineChart"), 120, parent);
}

int placeMarks(QWidget *barChart, const QList<NamedCount> &pairs, int shownStep)
{
    auto *view = qobject_cast<QChartView *>(barChart);
    if (!view)
        return shownStep;
    const auto axes = view->chart()->axes(Qt::Horizontal);
    QCategoryAxis *marks = nullptr;
    for (QAbstractAxis *axis : axes) {
        if (axis->objectName() == QLatin1String("periodMarks"))
            marks = qobject_cast<QCategoryAxis *>(axis);
    }
    if (!marks || pairs.isEmpty())
        return shownStep;
    const QFontMetrics metrics(marks->labelsFont());
    int widest = 0;
    for (const NamedCount &pair : pairs)
        widest = std::max(widest, metrics.horizontalAdvance(pair.name));
    const qreal perBar = std::max<qreal>(1, qreal(view->width()) / qreal(pairs.size()));
    const int step = std::max(1, int(std::ceil((widest + metrics.averageCharWidth() * 2) / perBar)));
    if (step == shownStep && marks->count() > 0)
        return step;
    for (const QString &label : marks->categoriesLabels())
        marks->remove(label);
    for (qsizetype n = 0; n < pairs.size(); n += step)
        marks->append(pairs.at(n).name, double(n));
    return step;
}

constexpr ChartModuleFunctions moduleFunctions{ringChart, sliceColours, chartView, barChart, placeMarks};

} // namespace

extern "C" Q_DECL_EXPORT const ChartModuleFunctions *corvantis_chart_functions()
{
    return &moduleFunctions;
}
