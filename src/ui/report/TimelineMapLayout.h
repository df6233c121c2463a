#pragma once

#include "core/report/ReportState.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// What the timeline map draws, worked out from a report state alone: the common time scale, the
// axis labels, each lane's caption, colours and highlight, and where a bar sits. Pure functions,
// so every rule is checked without painting; the map widget only lays the result out.
// GUI thread (colours are read from the palette by the caller); no state of its own.
namespace TimelineMap {

// Label column and bar area, shared by the axis and every lane.
inline constexpr int labelWidth = 180;
inline constexpr int laneHeight = 16;
inline constexpr int barHeight = 12;
inline constexpr int minimumBarWidth = 2;

// The colours lanes are drawn in: the accent is the palette's highlight.
struct LaneColors
{
    QColor accent;
    QColor green;
    QColor orange;
    QColor yellow;
};

// One lane of the map.
struct MapLane
{
    QString label;
    QList<FrameRange> appearances;
    QColor color;
    bool flash = false;
    std::optional<QColor> flashColorA; // while the pulse is off
    std::optional<QColor> flashColorB; // while the pulse is on

    // The label and the flash flag: a lane whose highlight is switched is a new lane whose pulse
    // starts over.
    QString identity() const;
};

// The colour a lane's bars are filled with in one phase of the pulse.
QColor displayColor(const MapLane &lane, bool pulseOn);

struct AxisLabel
{
    qint64 frame = 0;
    QString text;
};

// The largest end frame of any appearance of any source, filtered or not, so the scale keeps
// still under the "show:" filter; 1 when nothing appears.
qint64 maxFrame(const AnalysisResult &result);

// One label per whole ten seconds, one to six of them, evenly spaced from 0:00. `fps` is at
// least 1 (the state's rule), so nothing here divides by zero.
QList<AxisLabel> axisLabels(qint64 maxFrame, qint64 fps);
// Whole seconds as "m:ss", from an hour on as "h:mm:ss".
QString axisTime(qint64 seconds);

// Where frame `frame` lies on a bar area `width` wide.
qreal frameOffset(qint64 frame, qint64 maxFrame, qreal width);
// The bar of one appearance inside a lane's bar area of `width` (x from the area's left, y
// from its top): at least two wide, so a one-frame use stays visible.
QRectF barRect(const FrameRange &appearance, qint64 maxFrame, qreal width);

// The lanes of the map's three sections and the count its footer names.
struct MapContent
{
    qint64 maxFrame = 1;
    QList<AxisLabel> axis;
    QList<MapLane> lanes; // the filtered main sources
    QList<MapLane> audio;
    QList<MapLane> stock;
    qsizetype unidentified = 0;
};

MapContent mapContent(const ProjectAnalysis::ReportState &state, const LaneColors &colors);

// "1 unidentified clip not shown", "3 unidentified clips not shown".
QString footerText(qsizetype unidentified);

} // namespace TimelineMap
