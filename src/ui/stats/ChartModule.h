#pragma once

#include "core/stats/LibraryFigures.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QObject;
class QWidget;

// The statistics window's charts (the platform ring, the timeline's bars) are made in a module of
// their own, loaded when the window first shows one: linked into the program, the charts library
// and the OpenGL libraries it brings would be loaded and relocated at every start. The module sees
// nothing of the program but this header, so the window's fonts and colours are handed to it.
// Where the module cannot be loaded, each chart is an empty area of its size, and the reason is
// logged once. GUI thread only, but for preload().
namespace ChartModule {

// Loads the module, so that the statistics window's first opening does not wait for it (the
// library's loading and relocation: several milliseconds of one turn of the GUI thread). Any thread.
void preload();

// The ring's outer diameter as a share of the smaller side of its view; the ring is centred in it.
inline constexpr qreal kRingShare = 0.9;

// How the platform ring looks: the counts on the slices, the slices' edge.
struct RingLook
{
    QFont countFont;
    QColor edge;
};

// How the timeline's bars look: their fill, the counts above them, the period marks below.
struct BarLook
{
    QColor fill;
    QColor secondary; // the counts' and the marks' colour
    QFont countFont;
    QFont marksFont;
};

// The ring's chart alone (its theme and slices: the larger part of the work), one slice per
// platform in list order, each above `labelAbove` entries carrying its count, and no legend: the
// chart library lays out a legend's names as rich text, each time the chart is laid out (most of
// a frame for a dozen names), so the window sets out its own. It may be made in a turn of its own
// before its view. Null without the module.
QObject *ringChart(const QList<NamedCount> &platforms, qint64 labelAbove, const RingLook &look);
// The colours the chart's theme gave its slices, in their order (none for a null chart).
QList<QColor> sliceColours(QObject *ringChart);
// A bare chart (no background, no margins) in a frameless view of the given height, which takes
// the chart (null: an empty area of that height).
QWidget *chartView(QObject *chart, const QString &name, int height, QWidget *parent);
// One bar per period, its count above it, no y axis, 120 high, named "timelineChart".
QWidget *barChart(const QList<NamedCount> &periods, const QString &unit, const BarLook &look, QWidget *parent);
// Labels as many of the bar chart's periods as its width shows whole: every step-th one, the step
// the least that gives each label its whole width and a gap. Gives the step; `shownStep` is the
// step now shown, which is left alone, and is given back where there is nothing to label.
int placeMarks(QWidget *barChart, const QList<NamedCount> &periods, int shownStep);

} // namespace ChartModule

// What the module exports, through the one unmangled function named below.
struct ChartModuleFunctions
{
    QObject *(*ringChart)(const QList<NamedCount> &platforms, qint64 labelAbove, const ChartModule::RingLook &look);
    QList<QColor> (*sliceColours)(QObject *ringChart);
    QWidget *(*chartView)(QObject *chart, const QString &name, int height, QWidget *parent);
    QWidget *(*barChart)(const QList<NamedCount> &periods, const QString &unit, const ChartModule::BarLook &look,
                         QWidget *parent);
    int (*placeMarks)(QWidget *barChart, const QList<NamedCount> &periods, int shownStep);
};
inline constexpr char chartModuleSymbol[] = "corvantis_chart_functions";
