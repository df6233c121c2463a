#pragma once

#include "core/timeline/MatchedSource.h"

#include <QList>
#include <QString>

class Defaults;

// Writes the overlay timeline of an analysis as a Premiere-style XML (xmeml version 5) sequence:
// one "Text" generator item per appearance of an identified or stock source, all on one video
// track, at the frames where the source sits in the analysed timeline. Builds the text only; the
// report window saves it. Pure apart from reading the credit templates; any thread.
namespace PremiereXMLGenerator {

// The whole document, without a line feed after its last line. Identified sources are titled
// with their credit, stock sources with "Stock: " and their display name; `fps` is the analysed
// timeline's whole frame rate, `width` and `height` the frame size written.
QString generate(const Defaults &settings, const QList<MatchedSource> &sources,
                 const QList<MatchedSource> &stockSources, qint64 fps,
                 const QString &projectName, int width, int height);

} // namespace PremiereXMLGenerator
