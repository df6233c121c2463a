/*
 * Builds an xmeml document with one sequence and one video track, on which every attribution title
 * becomes a text generator item. generate() first settles the frame rate, the titles and the
 * sequence's length, then writes from the outside in, handing each title to addGeneratorItem(),
 * which uses addParameter() for the settings of its text effect. The order of the calls is the
 * order and nesting of the elements, so moving a call moves its element. The sequence, its format
 * and the items all receive the same rate and ntsc text.
 */
#include "core/report/PremiereXMLGenerator.h"

#include "core/report/OverlayTitles.h"
#include "core/report/OverlayXmlWriter.h"
#include "core/report/ReportState.h"

#include <QStringList>

#include <functional>

namespace PremiereXMLGenerator {

namespace {

using OverlayTitles::Title;

// The rate element, as the sequence, its format and every item write it.
void addRate(OverlayXmlWriter &xml, int blanks, qint64 fps, const QString &ntsc)
{
    xml.start(blanks, QStringLiteral("rate"));
    xml.text(blanks + 4, QStringLiteral("timebase"), QString::number(fps));
    xml.text(blanks + 4, QStringLiteral("ntsc"), ntsc);
    xml.end();
}

// The indents are fixed because parameters occur only inside an item's effect, which starts at 24
// blanks. The callback runs before this function returns, so callers can capture by reference; it
// must close whatever it starts, or the end() after it would close the wrong element.
void addParameter(OverlayXmlWriter &xml, const char *id, const char *name, const std::function<void()> &inner)
{
    xml.start(28, QStringLiteral("parameter"));
    xml.text(32, QStringLiteral("parameterid"), QString::fromLatin1(id));
    xml.text(32, QStringLiteral("name"), QString::fromLatin1(name));
    inner();
    xml.end();
}

void addGeneratorItem(OverlayXmlWriter &xml, const Title &title, qsizetype n, qint64 fps, const QString &ntsc)
{
    // Cannot overflow or be negative, because collect() orders each range and drops those too long
    // to measure. A range with equal ends gives 0.
    const qint64 length = title.endFrame - title.startFrame;
    const auto text = [&xml](int blanks, const char *name, const QString &value) {
        xml.text(blanks, QString::fromLatin1(name), value);
    };
    const auto number = [&text](int blanks, const char *name, qint64 value) {
        text(blanks, name, QString::number(value));
    };

    xml.start(20, QStringLiteral("generatoritem"), {{QStringLiteral("id"), QStringLiteral("gen-%1").arg(n)}});
    text(24, "name", title.text);
    // The generator's nominal length, 7200 seconds' worth of frames and the same for each title:
    // 180000 at 25 frames a second. The part in use is set by "in" and "out" below.
    number(24, "duration", fps * 7200);
    addRate(xml, 24, fps, ntsc);
    // "in" and "out" count within the generator, "start" and "end" on the sequence: a title from
    // frame 100 to 150 gets 0, 50, 100 and 150.
    number(24, "in", 0);
    number(24, "out", length);
    number(24, "start", title.startFrame);
    number(24, "end", title.startFrame + length);
    text(24, "enabled", QStringLiteral("TRUE"));
    text(24, "anamorphic", QStringLiteral("FALSE"));
    text(24, "alphatype", QStringLiteral("straight"));
    xml.start(24, QStringLiteral("effect"));
    text(28, "name", QStringLiteral("Text"));
    text(28, "effectid", QStringLiteral("Text"));
    text(28, "effectcategory", QStringLiteral("Text"));
    text(28, "effecttype", QStringLiteral("generator"));
    text(28, "mediatype", QStringLiteral("video"));
    addParameter(xml, "str", "Text", [&] { text(32, "value", title.text); });
    addParameter(xml, "fontname", "Font", [&] { text(32, "value", QStringLiteral("Helvetica Neue")); });
    addParameter(xml, "fontsize", "Size", [&] {
        number(32, "valuemin", 0);
        number(32, "valuemax", 1000);
        number(32, "value", 32);
    });
    addParameter(xml, "fontstyle", "Style", [&] {
        number(32, "valuemin", 1);
        number(32, "valuemax", 4);
        number(32, "value", 1);
    });
    addParameter(xml, "fontcolor", "Font Color", [&] {
        xml.start(32, QStringLiteral("value"));
        number(36, "red", 255);
        number(36, "green", 255);
        number(36, "blue", 255);
        number(36, "alpha", 255);
        xml.end();
    });
    addParameter(xml, "origin", "Origin", [&] {
        xml.start(32, QStringLiteral("value"));
        number(36, "horiz", 0);
        number(36, "vert", 75);
        xml.end();
    });
    // Closes the effect, then the generatoritem.
    xml.end();
    xml.end();
}

} // namespace

QString generate(const Defaults &settings, const QList<MatchedSource> &sources,
                 const QList<MatchedSource> &stockSources, qint64 fps,
                 const QString &projectName, int width, int height)
{
    // Must come first: the empty sequence's duration, the ntsc flag, each rate element and the
    // item durations all derive from this value.
    fps = ProjectAnalysis::usableFrameRate(fps);
    const QList<Title> titles = OverlayTitles::collect(settings, sources, stockSources, QStringLiteral("Stock: "));
    // With no titles the sequence still gets a length, 60 seconds of frames, which is 1500 at 25
    // frames a second.
    const qint64 duration = titles.isEmpty() ? fps * 60 : OverlayTitles::lastEndFrame(titles);
    // In this format TRUE marks the slightly slower NTSC rate of a timebase, so 30 is read as
    // 29.97 frames a second; others, such as 25 and 50, are taken as exact.
    const QString ntsc = (fps == 24 || fps == 30 || fps == 60) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");

    OverlayXmlWriter xml(QStringLiteral("<!DOCTYPE xmeml>"));
    xml.start(0, QStringLiteral("xmeml"), {{QStringLiteral("version"), QStringLiteral("5")}});
    xml.start(4, QStringLiteral("sequence"), {{QStringLiteral("id"), QStringLiteral("Corvantis-attributions")}});
    xml.text(8, QStringLiteral("name"), projectName + QStringLiteral(" - Attributions"));
    xml.text(8, QStringLiteral("duration"), QString::number(duration));
    addRate(xml, 8, fps, ntsc);
    xml.start(8, QStringLiteral("media"));
    xml.start(12, QStringLiteral("video"));
    xml.start(16, QStringLiteral("format"));
    xml.start(20, QStringLiteral("samplecharacteristics"));
    xml.text(24, QStringLiteral("width"), QString::number(width));
    xml.text(24, QStringLiteral("height"), QString::number(height));
    xml.text(24, QStringLiteral("pixelaspectratio"), QStringLiteral("square"));
    xml.text(24, QStringLiteral("fielddominance"), QStringLiteral("none"));
    addRate(xml, 24, fps, ntsc);
    // Closes samplecharacteristics and then format, so that the track becomes a sibling of format
    // inside video.
    xml.end();
    xml.end();
    xml.start(16, QStringLiteral("track"));
    // Numbering from 1 in list order gives ids that are unique in the document and follow the
    // start frames: gen-1, gen-2 and so on.
    for (qsizetype i = 0; i < titles.size(); ++i)
        addGeneratorItem(xml, titles.at(i), i + 1, fps, ntsc);
    if (titles.isEmpty())
        xml.emptyLine();
    // Written while the track is still open, so these two flags belong to the track and not to the
    // last item.
    xml.text(20, QStringLiteral("enabled"), QStringLiteral("TRUE"));
    xml.text(20, QStringLiteral("locked"), QStringLiteral("FALSE"));
    // The track, video, media, sequence and xmeml elements are still open here; finish() ends them
    // in that order.
    return xml.finish();
}

} // namespace PremiereXMLGenerator
