/*
 * Turns the uses of sources on a timeline into an FCPXML text: titles are collected, each gets a
 * lane, and each is written as a title element inside one gap that spans them all. generate drives
 * this order, since the lane list runs parallel to the title list and the length must be known
 * before the sequence and the gap open. Frame times pass through seconds, at a rate first put
 * through usableFrameRate. Ids tie the parts together: r1 joins the sequence to its format, r2 the
 * titles to their effect, and ts1, ts2 and so on each title to its own style.
 */
#include "core/report/FCPXMLGenerator.h"

#include "core/report/OverlayTitles.h"
#include "core/report/OverlayXmlWriter.h"
#include "core/report/ReportState.h"

#include <QStringList>

namespace FCPXMLGenerator {

namespace {

using OverlayTitles::Title;

// Frames as rational seconds over the rate times 100, never reduced; over the rate itself where
// the frame number times 100 would not fit 64 bits.
QString seconds(qint64 frames, qint64 fps)
{
    // At 25 frames a second, frame 10 becomes 1000/2500s, ten times the frameDuration of 100/2500s
    // that generate writes, so each time is a whole number of frames.
    qint64 scaled = 0;
    // The builtin reports the overflow, where a plain signed multiplication would be undefined;
    // the unscaled fraction names the same instant.
    if (__builtin_mul_overflow(frames, qint64(100), &scaled))
        return QStringLiteral("%1/%2s").arg(frames).arg(fps);
    return QStringLiteral("%1/%2s").arg(scaled).arg(fps * 100);
}

// First fit: the first lane whose last title has ended by the start takes the title; a title
// starting on the frame where another ends can share its lane. Lanes count from 1.
QList<int> lanes(const QList<Title> &titles)
{
    // Entry k holds the end frame of the latest title in lane k + 1. Titles 0-100, 50-150 and
    // 100-200 get lanes 1, 2 and 1: the second starts before frame 100, the third exactly on it.
    QList<qint64> laneEnds;
    QList<int> assigned;
    assigned.reserve(titles.size());
    for (const Title &title : titles) {
        int lane = 0;
        // A title enters a lane only at or after that lane's last end, so titles in one lane do
        // not overlap whatever the order of the list; an order by start frame keeps the lanes few.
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

void addTitle(OverlayXmlWriter &xml, const Title &title, int n, int lane, qint64 fps)
{
    // The id must be unique in the document, so it carries the title's number; the text-style
    // reference and the text-style-def below have to use the same one.
    const QString style = QStringLiteral("ts") + QString::number(n);
    // The offset counts from the start of the enclosing gap, which generate puts at 0s, so
    // timeline frames can be written unshifted.
    xml.start(8, QStringLiteral("title"),
              {{QStringLiteral("name"), title.text},
               {QStringLiteral("lane"), QString::number(lane)},
               {QStringLiteral("offset"), seconds(title.startFrame, fps)},
               {QStringLiteral("ref"), QStringLiteral("r2")},
               {QStringLiteral("duration"), seconds(title.endFrame - title.startFrame, fps)}});
    const auto param = [&xml](const char *name, const char *key, const char *value) {
        xml.empty(12, QStringLiteral("param"),
                  {{QStringLiteral("name"), QString::fromLatin1(name)},
                   {QStringLiteral("key"), QString::fromLatin1(key)},
                   {QStringLiteral("value"), QString::fromLatin1(value)}});
    };
    param("Position", "9999/999166631/999166633/1/100/101", "-930 -480");
    param("Flatten", "9999/999166631/999166633/2/351", "1");
    param("Alignment", "9999/999166631/999166633/2/354/999169573/401", "0 (Left)");
    xml.start(12, QStringLiteral("text"));
    xml.text(16, QStringLiteral("text-style"), title.text, {{QStringLiteral("ref"), style}});
    xml.end();
    xml.start(12, QStringLiteral("text-style-def"), {{QStringLiteral("id"), style}});
    xml.empty(16, QStringLiteral("text-style"),
              {{QStringLiteral("font"), QStringLiteral("Helvetica Neue")},
               {QStringLiteral("fontSize"), QStringLiteral("36")},
               {QStringLiteral("fontFace"), QStringLiteral("Medium")},
               {QStringLiteral("fontColor"), QStringLiteral("1 1 1 1")},
               {QStringLiteral("shadowColor"), QStringLiteral("0 0 0 0.75")},
               {QStringLiteral("shadowOffset"), QStringLiteral("4 315")},
               {QStringLiteral("alignment"), QStringLiteral("left")}});
    // The first end() closes the text-style-def, the second the title; without both, the next
    // title would be nested inside this one.
    xml.end();
    xml.end();
}

} // namespace

QString fpsFormatName(qint64 fps)
{
    return fps == 24 ? QStringLiteral("2398") : QString::number(fps);
}

QString generate(const Defaults &settings, const QList<MatchedSource> &sources,
                 const QList<MatchedSource> &stockSources, qint64 fps,
                 const QString &projectName)
{
    // This has to come first: the rate is the divisor of the times below, and titles, format and
    // length must agree on one value.
    fps = ProjectAnalysis::usableFrameRate(fps);
    const QList<Title> titles = OverlayTitles::collect(settings, sources, stockSources, QString());
    const QList<int> titleLanes = lanes(titles);
    // One length serves both the sequence and the gap, so the gap reaches to the end of the last
    // title it carries.
    const QString length = seconds(OverlayTitles::lastEndFrame(titles), fps);

    OverlayXmlWriter xml(QStringLiteral("<!DOCTYPE fcpxml>"));
    xml.start(0, QStringLiteral("fcpxml"), {{QStringLiteral("version"), QStringLiteral("1.10")}});
    xml.start(4, QStringLiteral("resources"));
    xml.empty(8, QStringLiteral("format"),
              {{QStringLiteral("id"), QStringLiteral("r1")},
               {QStringLiteral("name"), QStringLiteral("FFVideoFormat1080p") + fpsFormatName(fps)},
               {QStringLiteral("frameDuration"), QStringLiteral("100/%1s").arg(fps * 100)},
               {QStringLiteral("width"), QStringLiteral("1920")},
               {QStringLiteral("height"), QStringLiteral("1080")}});
    xml.empty(8, QStringLiteral("effect"),
              {{QStringLiteral("id"), QStringLiteral("r2")},
               {QStringLiteral("name"), QStringLiteral("Basic Title")},
               {QStringLiteral("uid"), QStringLiteral(".../Titles.localized/Bumper:Opener.localized/Basic Title.localized/"
                                                      "Basic Title.moti")}});
    xml.end();
    // From here on the elements stay open: library, event, project, sequence, spine and gap nest
    // around the titles, and finish() is called with them still open.
    xml.start(4, QStringLiteral("library"));
    xml.start(8, QStringLiteral("event"), {{QStringLiteral("name"), QStringLiteral("Corvantis Attributions")}});
    xml.start(12, QStringLiteral("project"), {{QStringLiteral("name"), projectName + QStringLiteral(" - Attributions")}});
    xml.start(16, QStringLiteral("sequence"),
              {{QStringLiteral("format"), QStringLiteral("r1")},
               {QStringLiteral("tcStart"), QStringLiteral("0s")},
               {QStringLiteral("tcFormat"), QStringLiteral("NDF")},
               {QStringLiteral("duration"), length}});
    xml.start(20, QStringLiteral("spine"));
    xml.start(24, QStringLiteral("gap"),
              {{QStringLiteral("name"), QStringLiteral("Gap")},
               {QStringLiteral("offset"), QStringLiteral("0s")},
               {QStringLiteral("duration"), length},
               {QStringLiteral("start"), QStringLiteral("0s")}});
    // Style numbers start at 1, while the index itself picks the lane that lanes() stored at the
    // same position.
    for (qsizetype i = 0; i < titles.size(); ++i)
        addTitle(xml, titles.at(i), int(i + 1), titleLanes.at(i), fps);
    if (titles.isEmpty())
        xml.emptyLine();
    return xml.finish();
}

} // namespace FCPXMLGenerator
