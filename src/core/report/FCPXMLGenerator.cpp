#include "core/report/FCPXMLGenerator.h"

#include "core/report/OverlayTitles.h"
#include "core/report/ReportState.h"

#include <QStringList>

namespace FCPXMLGenerator {

namespace {

using OverlayTitles::indented;
using OverlayTitles::Title;
using OverlayTitles::xmlEscaped;

// Frames as rational seconds over the rate times 100, never reduced; over the rate itself where
// the frame number times 100 would not fit 64 bits.
QString seconds(qint64 frames, qint64 fps)
{
    qint64 scaled = 0;
    if (__builtin_mul_overflow(frames, qint64(100), &scaled))
        return QStringLiteral("%1/%2s").arg(frames).arg(fps);
    return QStringLiteral("%1/%2s").arg(scaled).arg(fps * 100);
}

// First fit: the first lane whose last title has ended by the start takes the title; a title
// starting on the frame where another ends can share its lane. Lanes count from 1.
QList<int> lanes(const QList<Title> &titles)
{
    QList<qint64> laneEnds;
    QList<int> assigned;
    assigned.reserve(titles.size());
    for (const Title &title : titles) {
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds.at(lane) > title.startFrame)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.append(title.endFrame);
        else
            laneEnds[lane] = title.endFrame;
        assigned.append(lane + 1);
    }
    return assigned;
}

QString titleBlock(const Title &title, int n, int lane, qint64 fps)
{
    const QString text = xmlEscaped(title.text);
    const QString style = QStringLiteral("ts") + QString::number(n);
    const QStringList lines = {
        indented(8, QStringLiteral("<title name=\"%1\" lane=\"%2\" offset=\"%3\" ref=\"r2\" duration=\"%4\">")
                        .arg(text, QString::number(lane), seconds(title.startFrame, fps),
                             seconds(title.endFrame - title.startFrame, fps))),
        indented(12, QStringLiteral("<param name=\"Position\" key=\"9999/999166631/999166633/1/100/101\" value=\"-930 -480\"/>")),
        indented(12, QStringLiteral("<param name=\"Flatten\" key=\"9999/999166631/999166633/2/351\" value=\"1\"/>")),
        indented(12, QStringLiteral("<param name=\"Alignment\" key=\"9999/999166631/999166633/2/354/999169573/401\" value=\"0 (Left)\"/>")),
        indented(12, QStringLiteral("<text>")),
        indented(16, QStringLiteral("<text-style ref=\"%1\">%2</text-style>").arg(style, text)),
        indented(12, QStringLiteral("</text>")),
        indented(12, QStringLiteral("<text-style-def id=\"%1\">").arg(style)),
        indented(16, QStringLiteral("<text-style font=\"Helvetica Neue\" fontSize=\"36\" fontFace=\"Medium\" "
                                    "fontColor=\"1 1 1 1\" shadowColor=\"0 0 0 0.75\" shadowOffset=\"4 315\" "
                                    "alignment=\"left\"/>")),
        indented(12, QStringLiteral("</text-style-def>")),
        indented(8, QStringLiteral("</title>")),
    };
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString fpsFormatName(qint64 fps)
{
    return fps == 24 ? QStringLiteral("2398") : QString::number(fps);
}

QString generate(const QList<MatchedSource> &sources, const QList<MatchedSource> &stockSources, qint64 fps,
                 const QString &projectName)
{
    fps = ProjectAnalysis::usableFrameRate(fps);
    const QList<Title> titles = OverlayTitles::collect(sources, stockSources, QString());
    const QList<int> titleLanes = lanes(titles);
    const QString length = seconds(OverlayTitles::lastEndFrame(titles), fps);

    QStringList blocks;
    for (qsizetype i = 0; i < titles.size(); ++i)
        blocks.append(titleBlock(titles.at(i), int(i + 1), titleLanes.at(i), fps));

    const QStringList lines = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<!DOCTYPE fcpxml>"),
        QStringLiteral("<fcpxml version=\"1.10\">"),
        indented(4, QStringLiteral("<resources>")),
        indented(8, QStringLiteral("<format id=\"r1\" name=\"FFVideoFormat1080p%1\" frameDuration=\"100/%2s\" "
                                   "width=\"1920\" height=\"1080\"/>")
                        .arg(fpsFormatName(fps), QString::number(fps * 100))),
        indented(8, QStringLiteral("<effect id=\"r2\" name=\"Basic Title\" uid=\".../Titles.localized/"
                                   "Bumper:Opener.localized/Basic Title.localized/Basic Title.moti\"/>")),
        indented(4, QStringLiteral("</resources>")),
        indented(4, QStringLiteral("<library>")),
        indented(8, QStringLiteral("<event name=\"Corvantis Attributions\">")),
        indented(12, QStringLiteral("<project name=\"%1 - Attributions\">").arg(xmlEscaped(projectName))),
        indented(16, QStringLiteral("<sequence format=\"r1\" tcStart=\"0s\" tcFormat=\"NDF\" duration=\"%1\">").arg(length)),
        indented(20, QStringLiteral("<spine>")),
        indented(24, QStringLiteral("<gap name=\"Gap\" offset=\"0s\" duration=\"%1\" start=\"0s\">").arg(length)),
        blocks.join(QLatin1Char('\n')),
        indented(24, QStringLiteral("</gap>")),
        indented(20, QStringLiteral("</spine>")),
        indented(16, QStringLiteral("</sequence>")),
        indented(12, QStringLiteral("</project>")),
        indented(8, QStringLiteral("</event>")),
        indented(4, QStringLiteral("</library>")),
        QStringLiteral("</fcpxml>"),
    };
    return lines.join(QLatin1Char('\n'));
}

} // namespace FCPXMLGenerator
