#include "core/timeline/TimelineAnalysis.h"

#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/timeline/ClipIdentification.h"
#include "core/timeline/LegacyTextDecoding.h"
#include "core/timeline/LogIndex.h"
#include "core/timeline/PathText.h"
#include "core/timeline/RegularFile.h"
#include "core/timeline/TimelineFormats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace TimelineAnalysis {

namespace {

// Whether the first 200 characters of the file hold the marker that Pro Tools writes at the top
// of a session export. Only the file's head is read: a session's first line is short.
bool isProToolsText(const QString &path)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return false;
    // Decoded as the reader decodes it, so an export in an older encoding is a session too.
    const QString text = LegacyTextDecoding::decodeSessionText(file.read(1024));
    return text.first(std::min<qsizetype>(text.size(), 200)).contains(QLatin1String("SESSION NAME:"));
}

// Whether the file could be a Premiere-style XML document, the reader of every file that no other
// reader claims: its first character, past a byte-order mark, blanks and the zero bytes of UTF-16,
// opens a tag. A file that cannot be read is left to the reader, which says why.
bool mayBeXML(const QString &path)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return true;
    QByteArray head = file.read(512);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    for (const char c : std::as_const(head)) {
        if (c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\xFF' || c == '\xFE')
            continue;
        return c == '<';
    }
    return true;
}

} // namespace

ReaderChoice chooseReader(const QString &path)
{
    QString chosen = path;
    QString extension = PathText::extension(path).toLower();
    for (const TimelineFormats::Format &format : TimelineFormats::all()) {
        if (format.bundleExtension.isEmpty() || extension != format.bundleExtension)
            continue;
        const QString inner = (path.endsWith(u'/') ? path : path + u'/') + format.bundleFile;
        if (QFileInfo::exists(inner)) {
            chosen = inner;
            extension = PathText::extension(inner).toLower();
        }
    }
    for (const TimelineFormats::Format &format : TimelineFormats::all()) {
        if (!format.extensions.contains(extension))
            continue;
        // A text is a session only with the marker at its top; any other goes to the XML reader.
        if (format.format == TimelineFormat::ProToolsText && !isProToolsText(chosen))
            continue;
        return {format.format, chosen};
    }
    return {TimelineFormat::PremiereXML, chosen};
}

AnalysisOutcome analyzeFile(const QString &path, const AnalysisContext &context)
{
    const ReaderChoice choice = chooseReader(path);
    const TimelineFormats::Format &format = TimelineFormats::of(choice.format);
    if (!format.reader) {
        // Read as XML, any other file fails on its first byte and gives an empty report.
        if (!mayBeXML(choice.path))
            return AnalysisOutcome{std::nullopt, TimelineFormats::unsupportedText(choice.path)};
        return analyzeXML(choice.path, context);
    }
    const TimelineReader &reader = context.readers.*format.reader;
    if (!reader) {
        return AnalysisOutcome{std::nullopt, QStringLiteral("can't read %1: %2 timelines can't be read yet")
                                                 .arg(PathText::lastComponent(choice.path), format.name)};
    }
    return reader(choice.path, context);
}

TimelineReaders builtInReaders()
{
    return TimelineReaders{analyzeFCPXML, analyzeRPP, analyzeProToolsText};
}

std::optional<AnalysisResult> processParseResult(const TimelineParseResult &parsed, const QString &filename,
                                                 const std::optional<QString> &projectName,
                                                 const QString &timelineFolder, const AnalysisContext &context)
{
    QMap<QString, QString> extra;
    if (projectName)
        extra.insert(QStringLiteral("project_name"), *projectName);
    const auto operation = DiagnosticsManager::shared().beginOperation(
        DiagnosticsCategory::Report, QStringLiteral("process parse result"),
        {{QStringLiteral("file_type"), DiagnosticsScrubber::fileType(filename)},
         {QStringLiteral("clips"), QString::number(parsed.files.size())},
         {QStringLiteral("fps"), QString::number(parsed.fps)}},
        extra);
    QElapsedTimer clock;
    clock.start();
    const QString settledName = projectName.value_or(PathText::withoutExtension(filename));

    const LogIndex log = loadHistory(context);
    const LogIndex byBaseName = baseNameIndex(log);
    std::optional<Identification> found = identifyFiles(parsed, log, byBaseName, timelineFolder, context);
    if (!found)
        return std::nullopt;

    const qint64 elapsedMs = clock.elapsed();
    operation->succeed(QStringLiteral("parse result processed"),
                       {{QStringLiteral("matched"), QString::number(found->main.size())},
                        {QStringLiteral("stock_matched"), QString::number(found->stock.size())},
                        {QStringLiteral("unmatched"), QString::number(found->unidentified.size())},
                        {QStringLiteral("duration_ms"), QString::number(elapsedMs)}});

    AnalysisResult result;
    result.projectName = settledName;
    result.timelineName = projectName ? *projectName + QStringLiteral(" (") + filename + u')' : filename;
    result.totalFiles = int(parsed.files.size());
    for (MatchedSource &source : found->main)
        (isAudioSource(source, context.audioFileExts) ? result.audioSources : result.sources).append(std::move(source));
    result.fps = parsed.fps;
    result.rate = parsed.rate;
    result.parseTimeMs = elapsedMs;
    result.stockSources = std::move(found->stock);
    result.unidentifiedFiles = std::move(found->unidentified);
    result.disconnectedVolumes = std::move(found->disconnectedVolumes);
    result.hasAnalyzed = true;
    return result;
}

} // namespace TimelineAnalysis
