#pragma once

#include "core/stats/LibraryFigures.h"

#include <QList>

class QColor;
class QObject;
class QWidget;

// The "by platform" ring: one slice per platform in list order (the last possibly "misc"), the
// legend at its right (a disc of the slice's colour and the name, per platform), and each slice
// above `labelAbove` entries carrying its count. With no platforms it is an empty area of the same
// height. GUI thread; the caller owns the view.
namespace PlatformRing {

// The chart alone (its theme and slices: the larger part of the work), and then the view that
// shows it at the ring's height (the chart's layout) with the legend beside it, so that the two
// may run in turns of their own. `edge` parts the slices: the window's colour. The view takes the
// chart. Both are made by the chart module (ChartModule.h).
QObject *chart(const QList<NamedCount> &platforms, qint64 labelAbove, const QColor &edge);
QWidget *view(QObject *chart, const QList<NamedCount> &platforms, QWidget *parent = nullptr);
// The height of the ring of these platforms: room for every name in the legend.
int height(const QList<NamedCount> &platforms);

} // namespace PlatformRing
