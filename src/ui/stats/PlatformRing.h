#pragma once

#include "core/stats/LibraryFigures.h"

#include <QList>

class QChartView;
class QWidget;

// The "by platform" ring: one slice per platform in list order (the last possibly "misc"), the
// legend at the right, and each slice above `labelAbove` entries carrying its count. With no
// platforms it is an empty area of the same height. GUI thread; the caller owns the view.
namespace PlatformRing {

QChartView *build(const QList<NamedCount> &platforms, qint64 labelAbove, QWidget *parent = nullptr);
// The height of the ring of these platforms: room for every name in the legend.
int height(const QList<NamedCount> &platforms);

} // namespace PlatformRing
