#pragma once

#include "core/attribution/AttributionFormatType.h"
#include "core/report/ReportChoices.h"
#include "core/timeline/AnalysisResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>

class Defaults;

// Everything a source report is made from: the analysis result as the analysis hands it to the
// screen, the user's three choices, the demo flag, the tour's steps and the credit templates as
// they stood when the state was taken. Every report is a pure function of a ReportState and a
// ReportEnv, so it can be built on any thread with no window and no settings read on the way.
// A plain value: the report screen's model owns the live one and hands out copies.
namespace ProjectAnalysis {

// The credit template of each type, as the user stored them (the built-in ones otherwise).
using AttributionTemplates = QMap<AttributionFormatter::FormatType, QString>;

// The built-in templates.
AttributionTemplates standardTemplates();
// The templates stored in the settings now; reads Defaults, so the GUI thread takes it.
AttributionTemplates savedTemplates(const Defaults &settings);

// The rate the reports count with: a timeline whose frames last longer than a second reaches the
// screen as 0, and a rate below 1 must never reach a division, so it counts as 24 (the rate the
// analysis takes when a timeline names none); so does a rate above TimelineParseResult::maxFps,
// which would overflow the overlays' arithmetic.
qint64 usableFrameRate(qint64 fps);

struct ReportState
{
    AnalysisResult result;
    ReportFormat format = ReportFormat::Detailed;
    CitationStyle citationStyle = CitationStyle::Mla;
    ConfidenceFilter confidenceFilter = ConfidenceFilter::All;
    bool fromDemo = false;
    int onboardingStep = 0;
    int onboardingReportStep = 0;
    AttributionTemplates templates = standardTemplates();

    // The result's rate, 24 in place of one below 1.
    qint64 fps() const { return usableFrameRate(result.fps); }
    // The result's rate itself, whose timebase is fps(): what the timecodes and seconds count with.
    FrameRate rate() const
    {
        return result.rate.timebase() == fps() ? result.rate : FrameRate{fps(), 1, false};
    }
    // The credit line of an original-source record through the state's template of its kind.
    QString attribution(const OriginalSource &record) const;
};

// What a report takes from outside the analysis: the build stamp of the running program, the
// clock, the maker's address of the footers, and the pictures of the demo project's sources.
struct ReportEnv
{
    QString buildStamp = QStringLiteral("unknown");
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    QString makerAddress;
    // JPEG bytes of a named demo picture; empty when there is none.
    std::function<QByteArray(const QString &name)> demoPicture = [](const QString &) { return QByteArray(); };
};

} // namespace ProjectAnalysis
