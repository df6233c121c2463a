#include "ui/stats/PlatformRing.h"

#include "ui/stats/ChartModule.h"
#include "ui/widgets/MainStyle.h"

#include <QFontMetrics>

#include <algorithm>

namespace PlatformRing {

namespace {

QFont legendFont()
{
    return MainStyle::font(9);
}

} // namespace

QObject *chart(const QList<NamedCount> &platforms, qint64 labelAbove, const QColor &edge)
{
    return ChartModule::ringChart(platforms, labelAbove, {legendFont(), MainStyle::font(9, QFont::DemiBold), edge});
}

QWidget *view(QObject *chart, const QList<NamedCount> &platforms, QWidget *parent)
{
    return ChartModule::chartView(chart, QStringLiteral("platformRing"), height(platforms), parent);
}

int height(const QList<NamedCount> &platforms)
{
    // 180 high, or more where the legend's names would not fit: a name cut off would hide "misc".
    const int legendHeight = int(platforms.size()) * (QFontMetrics(legendFont()).height() + 9) + 28;
    return std::max(180, legendHeight);
}

} // namespace PlatformRing
