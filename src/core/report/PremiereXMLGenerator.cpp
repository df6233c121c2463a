#include "core/report/PremiereXMLGenerator.h"

#include "core/report/OverlayTitles.h"
#include "core/report/ReportState.h"

#include <QStringList>

namespace PremiereXMLGenerator {

namespace {

using OverlayTitles::indented;
using OverlayTitles::Title;

void add(QStringList &lines, int blanks, const QString &line)
{
    lines.append(indented(blanks, line));
}

// The rate element, as the sequence, its format and every item write it.
void addRate(QStringList &lines, int blanks, qint64 fps, const QString &ntsc)
{
    add(lines, blanks, QStringLiteral("<rate>"));
    add(lines, blanks + 4, QStringLiteral("<timebase>%1</timebase>").arg(fps));
    add(lines, blanks + 4, QStringLiteral("<ntsc>%1</ntsc>").arg(ntsc));
    add(lines, blanks, QStringLiteral("</rate>"));
}

void addParameter(QStringList &lines, const char *id, const char *name, const QStringList &inner)
{
    add(lines, 28, QStringLiteral("<parameter>"));
    add(lines, 32, QStringLiteral("<parameterid>%1</parameterid>").arg(QLatin1String(id)));
    add(lines, 32, QStringLiteral("<name>%1</name>").arg(QLatin1String(name)));
    for (const QString &line : inner)
        lines.append(line);
    add(lines, 28, QStringLiteral("</parameter>"));
}

QString generatorItem(const Title &title, qsizetype n, qint64 fps, const QString &ntsc)
{
    const QString text = OverlayTitles::xmlEscaped(title.text);
    const qint64 length = title.endFrame - title.startFrame;
    const auto at = indented;

    QStringList lines;
    add(lines, 20, QStringLiteral("<generatoritem id=\"gen-%1\">").arg(n));
    add(lines, 24, QStringLiteral("<name>%1</name>").arg(text));
    add(lines, 24, QStringLiteral("<duration>%1</duration>").arg(fps * 7200));
    addRate(lines, 24, fps, ntsc);
    add(lines, 24, QStringLiteral("<in>0</in>"));
    add(lines, 24, QStringLiteral("<out>%1</out>").arg(length));
    add(lines, 24, QStringLiteral("<start>%1</start>").arg(title.startFrame));
    add(lines, 24, QStringLiteral("<end>%1</end>").arg(title.startFrame + length));
    add(lines, 24, QStringLiteral("<enabled>TRUE</enabled>"));
    add(lines, 24, QStringLiteral("<anamorphic>FALSE</anamorphic>"));
    add(lines, 24, QStringLiteral("<alphatype>straight</alphatype>"));
    add(lines, 24, QStringLiteral("<effect>"));
    add(lines, 28, QStringLiteral("<name>Text</name>"));
    add(lines, 28, QStringLiteral("<effectid>Text</effectid>"));
    add(lines, 28, QStringLiteral("<effectcategory>Text</effectcategory>"));
    add(lines, 28, QStringLiteral("<effecttype>generator</effecttype>"));
    add(lines, 28, QStringLiteral("<mediatype>video</mediatype>"));
    addParameter(lines, "str", "Text", {at(32, QStringLiteral("<value>%1</value>").arg(text))});
    addParameter(lines, "fontname", "Font", {at(32, QStringLiteral("<value>Helvetica Neue</value>"))});
    addParameter(lines, "fontsize", "Size",
                 {at(32, QStringLiteral("<valuemin>0</valuemin>")), at(32, QStringLiteral("<valuemax>1000</valuemax>")),
                  at(32, QStringLiteral("<value>32</value>"))});
    addParameter(lines, "fontstyle", "Style",
                 {at(32, QStringLiteral("<valuemin>1</valuemin>")), at(32, QStringLiteral("<valuemax>4</valuemax>")),
                  at(32, QStringLiteral("<value>1</value>"))});
    addParameter(lines, "fontcolor", "Font Color",
                 {at(32, QStringLiteral("<value>")), at(36, QStringLiteral("<red>255</red>")),
                  at(36, QStringLiteral("<green>255</green>")), at(36, QStringLiteral("<blue>255</blue>")),
                  at(36, QStringLiteral("<alpha>255</alpha>")), at(32, QStringLiteral("</value>"))});
    addParameter(lines, "origin", "Origin",
                 {at(32, QStringLiteral("<value>")), at(36, QStringLiteral("<horiz>0</horiz>")),
                  at(36, QStringLiteral("<vert>75</vert>")), at(32, QStringLiteral("</value>"))});
    add(lines, 24, QStringLiteral("</effect>"));
    add(lines, 20, QStringLiteral("</generatoritem>"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString generate(const QList<MatchedSource> &sources, const QList<MatchedSource> &stockSources, qint64 fps,
                 const QString &projectName, int width, int height)
{
    fps = ProjectAnalysis::usableFrameRate(fps);
    const QList<Title> titles = OverlayTitles::collect(sources, stockSources, QStringLiteral("Stock: "));
    const qint64 duration = titles.isEmpty() ? fps * 60 : OverlayTitles::lastEndFrame(titles);
    const QString ntsc = (fps == 24 || fps == 30 || fps == 60) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");

    QStringList items;
    for (qsizetype i = 0; i < titles.size(); ++i)
        items.append(generatorItem(titles.at(i), i + 1, fps, ntsc));

    QStringList lines;
    add(lines, 0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    add(lines, 0, QStringLiteral("<!DOCTYPE xmeml>"));
    add(lines, 0, QStringLiteral("<xmeml version=\"5\">"));
    add(lines, 4, QStringLiteral("<sequence id=\"Corvantis-attributions\">"));
    add(lines, 8, QStringLiteral("<name>%1 - Attributions</name>").arg(OverlayTitles::xmlEscaped(projectName)));
    add(lines, 8, QStringLiteral("<duration>%1</duration>").arg(duration));
    addRate(lines, 8, fps, ntsc);
    add(lines, 8, QStringLiteral("<media>"));
    add(lines, 12, QStringLiteral("<video>"));
    add(lines, 16, QStringLiteral("<format>"));
    add(lines, 20, QStringLiteral("<samplecharacteristics>"));
    add(lines, 24, QStringLiteral("<width>%1</width>").arg(width));
    add(lines, 24, QStringLiteral("<height>%1</height>").arg(height));
    add(lines, 24, QStringLiteral("<pixelaspectratio>square</pixelaspectratio>"));
    add(lines, 24, QStringLiteral("<fielddominance>none</fielddominance>"));
    addRate(lines, 24, fps, ntsc);
    add(lines, 20, QStringLiteral("</samplecharacteristics>"));
    add(lines, 16, QStringLiteral("</format>"));
    add(lines, 16, QStringLiteral("<track>"));
    lines.append(items.join(QLatin1Char('\n')));
    add(lines, 20, QStringLiteral("<enabled>TRUE</enabled>"));
    add(lines, 20, QStringLiteral("<locked>FALSE</locked>"));
    add(lines, 16, QStringLiteral("</track>"));
    add(lines, 12, QStringLiteral("</video>"));
    add(lines, 8, QStringLiteral("</media>"));
    add(lines, 4, QStringLiteral("</sequence>"));
    add(lines, 0, QStringLiteral("</xmeml>"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace PremiereXMLGenerator
