#include "ui/stats/PlatformRing.h"

#include "ui/stats/StatsParts.h"
#include "ui/widgets/MainStyle.h"

#include <QChart>
#include <QFontMetrics>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>

#include <algorithm>

namespace PlatformRing {

namespace {

QFont legendFont()
{
    return MainStyle::font(9);
}

} // namespace

QChart *chart(const QList<NamedCount> &platforms, qint64 labelAbove, const QColor &edge)
{
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setFont(legendFont());

    auto *series = new QPieSeries;
    series->setHoleSize(0.5);
    series->setPieSize(0.9);
    const QFont countFont = MainStyle::font(9, QFont::DemiBold);
    for (const NamedCount &platform : platforms) {
        // The slice's own label is its count; the legend is given the name below.
        QPieSlice *slice = series->append(QString::number(platform.count), qreal(platform.count));
        slice->setLabelVisible(platform.count > labelAbove);
        slice->setLabelPosition(QPieSlice::LabelInsideNormal);
        slice->setLabelColor(Qt::white);
        slice->setLabelFont(countFont);
        slice->setBorderWidth(1);
        slice->setBorderColor(edge);
    }
    chart->addSeries(series);
    const QList<QLegendMarker *> markers = chart->legend()->markers(series);
    for (qsizetype i = 0; i < markers.size() && i < platforms.size(); ++i)
        markers.at(i)->setLabel(platforms.at(i).name);
    chart->legend()->setVisible(!platforms.isEmpty());
    return chart;
}

QChartView *view(QChart *chart, const QList<NamedCount> &platforms, QWidget *parent)
{
    return StatsParts::chartView(chart, QStringLiteral("platformRing"), height(platforms), parent);
}

int height(const QList<NamedCount> &platforms)
{
    // 180 high, or more where the legend's names would not fit: a name cut off would hide "misc".
    const int legendHeight = int(platforms.size()) * (QFontMetrics(legendFont()).height() + 9) + 28;
    return std::max(180, legendHeight);
}

} // namespace PlatformRing
