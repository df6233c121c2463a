#include "core/timeline/TimelineAnalysis.h"

#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/timeline/ClipIdentification.h"
#include "core/timeline/LegacyTextDecoding.h"
#include "core/timeline/LogIndex.h"
#include "core/timeline/PathText.h"
#include "core/timeline/RegularFile.h"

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

QString formatName(TimelineFormat format)
{
    switch (format) {
    case TimelineFormat::ProToolsText:
        return QStringLiteral("pro tools session text");
    case TimelineFormat::FCPXML:
        return QStringLiteral("fcpxml");
    case TimelineFormat::RPP:
        return QStringLiteral("reaper project");
    case TimelineFormat::PremiereXML:
        return QStringLiteral("premiere xml");
    }
    return {};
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

// A file in no format that a reader knows (an AAF, a project file, a text): what to export
// instead, named by the file's kind.
QString unsupportedText(const QString &path)
{
    const QString extension = PathText::extension(path);
    const QString kind = extension.isEmpty() ? QStringLiteral("This file") : extension.toUpper();
    return kind + QStringLiteral(" isn't supported: export FCP XML, Premiere XML, a REAPER project or Pro Tools text");
}

const TimelineReader &readerFor(TimelineFormat format, const TimelineReaders &readers)
{
    switch (format) {
    case TimelineFormat::FCPXML:
        return readers.fcpxml;
    case TimelineFormat::RPP:
        return readers.rpp;
    default:
        return readers.proToolsText;
    }
}

} // namespace

ReaderChoice chooseReader(const QString &path)
{
    QString chosen = path;
    QString extension = PathText::extension(path).toLower();
    if (extension == u"fcpxmld") {
        const QString inner = (path.endsWith(u'/') ? path : path + u'/') + QStringLiteral("Info.fcpxml");
        if (QFileInfo::exists(inner)) {
            chosen = inner;
            extension = QStringLiteral("fcpxml");
        }
    }
    if (extension == u"txt" && isProToolsText(chosen))
        return {TimelineFormat::ProToolsText, chosen};
    if (extension == u"fcpxml")
        return {TimelineFormat::FCPXML, chosen};
    if (extension == u"rpp")
        return {TimelineFormat::RPP, chosen};
    return {TimelineFormat::PremiereXML, chosen};
}

AnalysisOutcome analyzeFile(const QString &path, const AnalysisContext &context)
{
    const ReaderChoice choice = chooseReader(path);
    if (choice.format == TimelineFormat::PremiereXML) {
        // Read as XML, any other file fails on its first byte and gives an empty report.
        if (!mayBeXML(choice.path))
            return AnalysisOutcome{std::nullopt, unsupportedText(choice.path)};
        return analyzeXML(choice.path, context);
    }
    const TimelineReader &reader = readerFor(choice.format, context.readers);
    if (!reader) {
        return AnalysisOutcome{std::nullopt, QStringLiteral("can't read %1: %2 timelines can't be read yet")
                                                 .arg(PathText::lastComponent(choice.path), formatName(choice.format))};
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
