/*
 * Turns a report state into plain drawing data for a timeline: captioned lanes with their colours,
 * axis labels and bar geometry. mapContent gathers everything that depends on the state, while
 * frameOffset, barRect and displayColor answer for one frame, bar or lane at a time. Their caller
 * passes back the maxFrame stored in the content, which puts labels and bars on the same scale.
 * Nothing is kept between calls, and no width is stored in the content, so a resize needs no new
 * one.
 */
#include "ui/report/TimelineMapLayout.h"

#include "core/report/ReportSources.h"

#include <algorithm>
#include <cmath>

namespace TimelineMap {

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// A main or audio source is captioned by its original source's credit where it has one.
QString creditedLabel(const MatchedSource &source, const ProjectAnalysis::ReportState &state)
{
    return source.originalSource ? state.attribution(*source.originalSource) : source.fullTitle;
}

MapLane plainLane(const QString &label, const QList<FrameRange> &appearances, const QColor &color)
{
    MapLane lane;
    lane.label = label;
    lane.appearances = appearances;
    lane.color = color;
    return lane;
}

// The report step picks the section to highlight: mapContent asks for 1 for main lanes and 3 for
// stock lanes, so the two are never lit together.
bool onTourReportStep(const ProjectAnalysis::ReportState &state, int reportStep)
{
    return state.fromDemo && state.onboardingStep == 2 && state.onboardingReportStep == reportStep;
}

} // namespace

QString MapLane::identity() const
{
    // Lanes with the same label and flag share an identity, so a set of identities counts them
    // once.
    return label + (flash ? QStringLiteral("-true") : QStringLiteral("-false"));
}

QColor displayColor(const MapLane &lane, bool pulseOn)
{
    // The cases run from most to least specific. A flashing lane with only flashColorA set reaches
    // the last line, where its base colour swings between 0.3 and 0.95 opacity.
    if (!lane.flash)
        return withAlpha(lane.color, 0.7);
    if (lane.flashColorA && lane.flashColorB)
        return pulseOn ? *lane.flashColorB : *lane.flashColorA;
    if (lane.flashColorB)
        return pulseOn ? *lane.flashColorB : lane.color;
    return withAlpha(lane.color, pulseOn ? 0.95 : 0.3);
}

qint64 maxFrame(const AnalysisResult &result)
{
    qint64 largest = 0;
    for (const QList<MatchedSource> *list : {&result.sources, &result.audioSources, &result.stockSources}) {
        for (const MatchedSource &source : *list) {
            for (const FrameRange &range : source.timelineAppearances)
                largest = std::max(largest, range.second);
        }
    }
    // An end frame of 0 is treated like no appearance, so the result is positive and can be
    // divided by.
    return largest > 0 ? largest : 1;
}

QString axisTime(qint64 seconds)
{
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QList<AxisLabel> axisLabels(qint64 maxFrame, qint64 fps)
{
    const qint64 rate = std::max<qint64>(fps, 1);
    // 1000 frames at 25 fps give 1000 / 250 = 4 labels, at frames 0, 250, 500 and 750. Under ten
    // seconds the clamp still leaves the one at 0:00.
    const qint64 count = std::clamp<qint64>(maxFrame / (rate * 10), 1, 6);
    QList<AxisLabel> labels;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 frame = (maxFrame / count) * i;
        const auto seconds = static_cast<qint64>(std::trunc(double(frame) / double(rate)));
        labels.append({frame, axisTime(seconds)});
    }
    return labels;
}

qreal frameOffset(qint64 frame, qint64 maxFrame, qreal width)
{
    return width * double(frame) / double(std::max<qint64>(maxFrame, 1));
}

QRectF barRect(const FrameRange &appearance, qint64 maxFrame, qreal width)
{
    const qreal x = frameOffset(appearance.first, maxFrame, width);
    // One frame of 10000 on a 500 wide area would be 0.05 wide, so it is drawn 2 wide.
    const qreal w = std::max<qreal>(frameOffset(appearance.second - appearance.first, maxFrame, width), minimumBarWidth);
    return QRectF(x, (laneHeight - barHeight) / 2.0, w, barHeight);
}

MapContent mapContent(const ProjectAnalysis::ReportState &state, const LaneColors &colors)
{
    MapContent content;
    content.maxFrame = maxFrame(state.result);
    content.axis = axisLabels(content.maxFrame, state.fps());
    content.unidentified = state.result.unidentifiedFiles.size();

    const bool rainfallStep = onTourReportStep(state, 1);
    // Only the main sources pass through the filter; audio and stock below are taken whole.
    for (const MatchedSource &source : ProjectAnalysis::filteredSources(state)) {
        MapLane lane = plainLane(creditedLabel(source, state), source.timelineAppearances, colors.accent);
        // The match is made on the finished caption, so the text chosen by creditedLabel decides
        // whether a lane is highlighted.
        if (rainfallStep && lane.label.contains(QStringLiteral("heavy rainfall"), Qt::CaseInsensitive)) {
            lane.flash = true;
            lane.flashColorA = withAlpha(colors.orange, 0.35);
            lane.flashColorB = colors.orange;
        }
        content.lanes.append(lane);
    }
    for (const MatchedSource &source : state.result.audioSources)
        content.audio.append(plainLane(creditedLabel(source, state), source.timelineAppearances, colors.green));

    const bool stockStep = onTourReportStep(state, 3);
    for (const MatchedSource &source : state.result.stockSources) {
        // Without a full title the separator is left out too, so no caption ends in a dangling
        // dash.
        const QString label = source.fullTitle.isEmpty() ? source.displayName
                                                         : source.displayName + QStringLiteral(" - ") + source.fullTitle;
        MapLane lane = plainLane(label, source.timelineAppearances, colors.accent);
        if (stockStep) {
            lane.color = colors.orange;
            lane.flash = true;
            lane.flashColorA = colors.green;
            lane.flashColorB = colors.yellow;
        }
        content.stock.append(lane);
    }
    return content;
}

QString footerText(qsizetype unidentified)
{
    return QString::number(unidentified)
           + (unidentified == 1 ? QStringLiteral(" unidentified clip not shown")
                                : QStringLiteral(" unidentified clips not shown"));
}

} // namespace TimelineMap
