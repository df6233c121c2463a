/*
 * Runs one timeline file through the XML, FCPXML or RPP reader and hands what was read to
 * identification, with the whole run recorded as one diagnostics operation. Each analyze function
 * creates a ReaderRun first, which begins the operation, then parses, and ends in identify(), or
 * in fail() when an RPP file could not be opened or read. A read error that still leaves a parse
 * result does not stop the run: its message travels beside the result in the AnalysisOutcome.
 */
#include "core/timeline/TimelineAnalysis.h"

#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/timeline/FCPXMLTimelineParser.h"
#include "core/timeline/PathText.h"
#include "core/timeline/RegularFile.h"
#include "core/timeline/RPPProjectReader.h"
#include "core/timeline/XMLTimelineParser.h"

#include <QFile>
#include <QFileInfo>

namespace TimelineAnalysis {

namespace {

// One reader's run as a diagnostics operation named after its format ("xml", "fcpxml", "rpp").
class ReaderRun
{
public:
    // The operation begins here, so the run has to be built before parsing for the parse to fall
    // inside it. A path without a last component gives its file type from the whole path.
    ReaderRun(QLatin1String format, const QString &path)
        : m_format(format)
        , m_path(path)
        , m_filename(PathText::lastComponent(path))
        , m_operation(DiagnosticsManager::shared().beginOperation(
              DiagnosticsCategory::Report, QStringLiteral("analyze ") + format,
              {{QStringLiteral("file_type"), DiagnosticsScrubber::fileType(m_filename.isEmpty() ? path : m_filename)}},
              {{QStringLiteral("file"), path}}))
    {
    }

    const QString &filename() const { return m_filename; }

    // A file that could not be read at all: the run ends here, identifying nothing.
    AnalysisOutcome fail(const QString &message, const QString &readError) const
    {
        m_operation->fail(message);
        return AnalysisOutcome{std::nullopt, readError};
    }

    void noteReadError(const TimelineReadError &error) const
    {
        // The operation's id ties this warning to the run. Logging does not end the operation, so
        // identify() can still follow.
        DiagnosticsManager::shared().log(DiagnosticsLevel::Warning, DiagnosticsCategory::Report,
                                         m_format + QStringLiteral(" read error"),
                                         {{QStringLiteral("line"), QString::number(error.line)},
                                          {QStringLiteral("column"), QString::number(error.column)}},
                                         {{QStringLiteral("error"), error.message}}, m_operation->id());
    }

    // Hands what was read to identification. `withFps`: the counts name the frame rate too.
    AnalysisOutcome identify(const TimelineParseResult &parsed, const std::optional<QString> &projectName,
                             const QString &readError, bool withFps, const AnalysisContext &context) const
    {
        QMap<QString, QString> counts{{QStringLiteral("clips"), QString::number(parsed.files.size())}};
        if (withFps)
            counts.insert(QStringLiteral("fps"), QString::number(parsed.fps));
        DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Report,
                                         m_format + QStringLiteral(" parsed"), counts, {}, m_operation->id());
        const QFileInfo info(m_path);
        // A relative path gives an empty folder rather than one resolved against the working
        // directory; "/a/b/cut.xml" gives "/a/b".
        const QString folder = info.isAbsolute() ? info.absolutePath() : QString();
        AnalysisOutcome outcome{processParseResult(parsed, m_filename, projectName, folder, context), readError};
        if (outcome.result) // else superseded: a newer run reports instead
            m_operation->succeed(m_format + QStringLiteral(" analysis complete"), counts);
        return outcome;
    }

private:
    const QString m_format;
    const QString m_path;
    // Must stay declared above m_operation: members are initialized in declaration order, and the
    // operation's file type is computed from this name.
    const QString m_filename;
    const std::shared_ptr<DiagnosticsOperationHandle> m_operation;
};

} // namespace

AnalysisOutcome analyzeXML(const QString &path, const AnalysisContext &context)
{
    const ReaderRun run(QLatin1String("xml"), path);
    XMLTimelineParser parser(path);
    const TimelineParseResult parsed = parser.parse();
    if (const auto &error = parser.readError())
        run.noteReadError(*error);
    const QString readError = parser.readError() ? parser.readError()->message : QString();
    // Without a project name, processParseResult takes the project's name from the file name and
    // uses the bare file name as the timeline's name.
    return run.identify(parsed, std::nullopt, readError, false, context);
}

AnalysisOutcome analyzeFCPXML(const QString &path, const AnalysisContext &context)
{
    const ReaderRun run(QLatin1String("fcpxml"), path);
    FCPXMLTimelineParser parser(path);
    const TimelineParseResult parsed = parser.parse();
    if (const auto &error = parser.readError())
        run.noteReadError(*error);
    const QString readError = parser.readError() ? parser.readError()->message : QString();
    const QString projectName = parser.projectName().value_or(PathText::withoutExtension(run.filename()));
    return run.identify(parsed, projectName, readError, false, context);
}

AnalysisOutcome analyzeRPP(const QString &path, const AnalysisContext &context)
{
    const ReaderRun run(QLatin1String("rpp"), path);
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return run.fail(QStringLiteral("could not read rpp file"), QStringLiteral("can't open %1").arg(run.filename()));
    const std::optional<RPPProjectReader::Read> read = RPPProjectReader::readFile(file);
    if (!read) {
        return run.fail(QStringLiteral("could not read rpp file"),
                        QStringLiteral("can't read %1: it is not utf-8 text").arg(run.filename()));
    }
    // An incomplete project is still identified: the items whose blocks were closed are in the
    // parse result, and this message goes out beside them.
    const QString readError =
        read->incomplete ? QStringLiteral("%1 is not a complete reaper project").arg(run.filename()) : QString();
    // Because a name is passed, the timeline is named in the form "cut (cut.rpp)". The rate is
    // counted too.
    return run.identify(read->parsed, PathText::withoutExtension(run.filename()), readError, true, context);
}

} // namespace TimelineAnalysis
