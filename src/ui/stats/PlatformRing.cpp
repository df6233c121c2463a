#include "ui/stats/PlatformRing.h"

#include "ui/stats/ChartModule.h"
#include "ui/widgets/MainStyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace PlatformRing {

namespace {

constexpr int kLegendPixels = 9;

QFont legendFont()
{
    return MainStyle::font(kLegendPixels);
}

// A slice's colour as a small disc, at the screen's scale.
QPixmap swatch(const QColor &colour, qreal scale)
{
    constexpr int side = 10;
    QPixmap disc(QSize(side, side) * scale);
    disc.setDevicePixelRatio(scale);
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return disc;
}

// One line per platform: its slice's colour, then its name as plain text (a name comes from the
// log, which any program may have written).
QWidget *legend(const QList<NamedCount> &platforms, const QList<QColor> &colours, QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("platformLegend"));
    auto *lines = new QVBoxLayout(legend);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(9);
    const qreal scale = parent ? parent->devicePixelRatioF() : 1.0;
    for (qsizetype i = 0; i < platforms.size() && i < colours.size(); ++i) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        auto *disc = new QLabel(legend);
        disc->setPixmap(swatch(colours.at(i), scale));
        QLabel *name =
            MainStyle::label(platforms.at(i).name, kLegendPixels, MainStyle::Tone::Primary, QFont::Normal, legend);
        name->setObjectName(QStringLiteral("legendName"));
        line->addWidget(disc, 0, Qt::AlignVCenter);
        line->addWidget(name, 0, Qt::AlignVCenter);
        line->addStretch(1);
        lines->addLayout(line);
    }
    return legend;
}

} // namespace

QObject *chart(const QList<NamedCount> &platforms, qint64 labelAbove, const QColor &edge)
{
    return ChartModule::ringChart(platforms, labelAbove, {MainStyle::font(9, QFont::DemiBold), edge});
}

QWidget *view(QObject *chart, const QList<NamedCount> &platforms, QWidget *parent)
{
    const QList<QColor> colours = ChartModule::sliceColours(chart);
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("platformChart"));
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A square view: the ring fills its share of it, so the legend stands 10 from the ring itself
    // (or as near as a view's edge allows, for the tallest legends).
    const int side = height(platforms);
    QWidget *ring = ChartModule::chartView(chart, QStringLiteral("platformRing"), side, block);
    ring->setFixedWidth(side);
    row->addWidget(ring);
    if (!colours.isEmpty()) {
        const int ringEdge = int(std::lround(side * (1 - ChartModule::kRingShare) / 2));
        row->addSpacing(std::max(0, 10 - ringEdge));
        row->addWidget(legend(platforms, colours, block), 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return block;
}

int height(const QList<NamedCount> &platforms)
{
    // 180 high, or more where the legend's names would not fit: a name cut off would hide "misc".
    const int legendHeight = int(platforms.size()) * (QFontMetrics(legendFont()).height() + 9) + 28;
    return std::max(180, legendHeight);
}

} // namespace PlatformRing
