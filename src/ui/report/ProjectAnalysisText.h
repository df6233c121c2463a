#pragma once

#include "core/report/ReportChoices.h"
#include "core/timeline/AnalysisResult.h"

#include <QDateTime>
#include <QString>

// The fixed texts of the source report screen that depend on its state: the counts line, the
// untagged band, and the names proposed for a saved report or an overlay timeline. Pure; no
// widgets; any thread.
namespace ProjectAnalysisText {

// "3 sources found out of 10 files, 1 audio, 2 stock, 4 unidentified", or "no Corvantis sources
// found in 7 files" when no source of any kind was found.
QString countsLine(const AnalysisResult &result);

// "1 matched source has no source URL or rights info — add via history if needed".
QString untaggedBandText(int untagged);

// The moment part of a proposed name, "2024-03-08-1422", in the moment's own time zone.
QString fileStamp(const QDateTime &moment);

// A project name as it can stand in a file name that the save dialog proposes: "/", "*", "?" and
// control characters become "-", a double quote becomes a single one.
QString fileNameProject(const QString &projectName);

// "CvxSourceReport-Doc Cut-2024-03-08-1422.txt" and its siblings; empty for the map, which is not
// saved.
QString reportFileName(ProjectAnalysis::ReportFormat format, ProjectAnalysis::CitationStyle style,
                       const QString &projectName, const QDateTime &moment);

// The dialog's filter for a report of that format ("plain text (*.txt *.TXT)"); empty for the map.
QString reportNameFilter(ProjectAnalysis::ReportFormat format);

enum class OverlayKind { Fcpxml, PremiereXml };

// "Brontaq-interview-2024-03-08-1422.fcpxml" or ".xml".
QString overlayFileName(OverlayKind kind, const QString &projectName, const QDateTime &moment);

} // namespace ProjectAnalysisText
