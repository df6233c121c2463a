#pragma once

#include "core/timeline/AnalysisContext.h"
#include "core/timeline/AnalysisResult.h"
#include "core/timeline/TimelineParseResult.h"

#include <QString>

#include <optional>

// One timeline analysis: the choice of reader for a file, the Premiere-style XML reader's run and
// the identification of a parsed timeline into the report's result. Runs synchronously on the
// caller's thread (the report screen starts it on a worker); it reads the context and the files,
// writes only diagnostics, and hands its result back by value.
namespace TimelineAnalysis {

enum class TimelineFormat { ProToolsText, FCPXML, RPP, PremiereXML };

struct ReaderChoice
{
    TimelineFormat format = TimelineFormat::PremiereXML;
    QString path; // the file the reader reads: a bundle's "Info.fcpxml" when it has one

    friend bool operator==(const ReaderChoice &, const ReaderChoice &) = default;
};

// By the lower-cased extension and, for "txt", by a Pro Tools marker in the first 200 characters
// of its text (UTF-16, UTF-8 or an older encoding). Every file that no other reader claims goes
// to the Premiere-style XML reader.
ReaderChoice chooseReader(const QString &path);

// Reads the file with the reader its choice names and identifies what it read. A format whose
// reader is missing from the context ends the run with a read error and no result.
AnalysisOutcome analyzeFile(const QString &path, const AnalysisContext &context);

// The readers of the formats besides Premiere-style XML, for a context's reader slots.
TimelineReaders builtInReaders();

// The runs of the readers that hand a parsed timeline to identification, each as one diagnostics
// operation ("analyze xml", "analyze fcpxml", "analyze rpp"). A document that breaks off is
// identified as far as it was read, beside its read error; a REAPER project that cannot be read
// as text ends with its read error alone.
AnalysisOutcome analyzeXML(const QString &path, const AnalysisContext &context);
AnalysisOutcome analyzeFCPXML(const QString &path, const AnalysisContext &context);
AnalysisOutcome analyzeRPP(const QString &path, const AnalysisContext &context);

// The Pro Tools session text reader: it recognises clips by the video id in the names of their
// files, asks only the log and the source store, and makes the result itself. A file that cannot
// be read (or holds binary data) ends with its read error alone.
AnalysisOutcome analyzeProToolsText(const QString &path, const AnalysisContext &context);

// The identification of a parsed timeline into the report's result, as one diagnostics operation
// ("process parse result"). `filename`: the analysed file's name; `projectName`: the name a
// reader found for the project, if any; `timelineFolder`: the analysed file's folder, from which
// relative media paths are taken. Nothing when the run was superseded meanwhile.
std::optional<AnalysisResult> processParseResult(const TimelineParseResult &parsed, const QString &filename,
                                                 const std::optional<QString> &projectName,
                                                 const QString &timelineFolder, const AnalysisContext &context);

} // namespace TimelineAnalysis
