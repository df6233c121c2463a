#pragma once

#include "core/timeline/MatchedSource.h"

#include <QList>
#include <QString>

class Defaults;

// Writes the overlay timeline of an analysis as an FCPXML 1.10 document: one "Basic Title" per
// appearance of an identified or stock source, on connected lanes above one empty gap, at the
// frames where the source sits in the analysed timeline. Builds the text only; the report window
// saves it. Pure apart from reading the credit templates; any thread.
namespace FCPXMLGenerator {

// The whole document, without a line feed after its last line. Identified sources are titled
// with their credit, stock sources with their display name alone; `fps` is the analysed
// timeline's whole frame rate.
QString generate(const Defaults &settings, const QList<MatchedSource> &sources,
                 const QList<MatchedSource> &stockSources, qint64 fps,
                 const QString &projectName);

// The rate part of the format name: "2398" for 24 (the 23.98 format), else the rate in decimal.
QString fpsFormatName(qint64 fps);

} // namespace FCPXMLGenerator
