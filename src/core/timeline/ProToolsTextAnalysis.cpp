/*
 * Builds the source report of a Pro Tools text export. readSession decodes the file into a
 * Session, and analyzeProToolsText resolves each clip to a file name, finds a video id for it and
 * places its times in frames. The first placeable clip of an id makes a source through newSource,
 * which fills it from the log; later ones only add a range. Ranges are merged and sources sorted
 * after the last clip, so a stopped run returns no partial report.
 */
#include "core/timeline/TimelineAnalysis.h"

#include "core/timeline/BracketedId.h"
#include "core/timeline/ClipFileResolver.h"
#include "core/timeline/ClipIdentification.h"
#include "core/timeline/FileNameText.h"
#include "core/timeline/FrameRanges.h"
#include "core/timeline/IdentifiedSources.h"
#include "core/timeline/LegacyTextDecoding.h"
#include "core/timeline/LogIndex.h"
#include "core/timeline/PathText.h"
#include "core/timeline/ProToolsSessionText.h"
#include "core/timeline/RegularFile.h"

#include <QElapsedTimer>
#include <QFile>

namespace TimelineAnalysis {

namespace {

// The session as its export says it, or nothing when the file cannot be opened or holds binary
// data (a NUL character never appears in a text export). Read twice, a piece at a time, so that
// an export of any size is never held whole: once to choose its encoding, which can depend on its
// last byte, then to read it.
std::optional<ProToolsSessionText::Session> readSession(const QString &path)
{
    constexpr qint64 kPieceBytes = 1 << 20;
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return std::nullopt;
    LegacyTextDecoding::EncodingGuess guess;
    QByteArray piece;
    // Reading stops as soon as the guess is settled; otherwise it runs to the end of the file.
    while (!guess.settled() && !(piece = file.read(kPieceBytes)).isEmpty())
        guess.add(piece);
    // An empty read means the end or a failure, and only error() tells which. The decoder needs
    // the file from its first byte again.
    if (file.error() != QFileDevice::NoError || !file.seek(0))
        return std::nullopt;
    LegacyTextDecoding::PieceDecoder decoder(guess.encoding());
    ProToolsSessionText::Reader reader;
    while (!(piece = file.read(kPieceBytes)).isEmpty()) {
        const QString text = decoder.decode(piece);
        if (text.contains(QChar(0)))
            return std::nullopt;
        reader.addText(text);
    }
    // A read that failed midway must not pass for a shorter session.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Text the decoder gives only at its end has to reach the reader before finish() closes the
    // last line.
    reader.addText(decoder.finish());
    return reader.finish();
}

// The source of a clip's first appearance: only the library's log and source store are asked.
MatchedSource newSource(const QString &videoId, const QString &resolved, const LogIndex &log,
                        const AnalysisContext &context)
{
    MatchedSource source;
    source.videoId = videoId;
    source.filename = resolved;
    source.identifiedBy = IdentificationMethod::Filename;
    const auto held = log.constFind(videoId);
    const std::optional<LogIndexRow> row = held != log.cend() ? std::optional(*held) : std::nullopt;
    // Gives nothing both when the id has no row and when the row lacks the column, so one fallback
    // serves both cases.
    const auto column = [&row](CSVLogger::Column column) { return row ? row->value(column) : std::nullopt; };
    const QString fromName = handleOf(resolved).value_or(QStringLiteral("Unknown"));
    source.displayName = row ? creditedName(*row, fromName) : fromName;
    // The fallback is for a missing column only: a title that is held but empty stays empty.
    source.fullTitle = column(CSVLogger::Column::Title).value_or(parseTitleFromFilename(resolved));
    source.downloadDate = column(CSVLogger::Column::DownloadDate).value_or(QString());
    source.label = column(CSVLogger::Column::ProjectTag).value_or(QString());
    const QString logged = column(CSVLogger::Column::Url).value_or(QString());
    // Unlike the title, an empty logged address is replaced as well as a missing one.
    source.sourceURL = logged.isEmpty() ? watchPageURL(videoId) : logged;
    if (context.services.originalSource)
        source.originalSource = context.services.originalSource(videoId, resolved);
    return source;
}

} // namespace

AnalysisOutcome analyzeProToolsText(const QString &path, const AnalysisContext &context)
{
    QElapsedTimer clock;
    clock.start();
    const QString timelineName = PathText::lastComponent(path);
    const std::optional<ProToolsSessionText::Session> read = readSession(path);
    if (!read)
        return AnalysisOutcome{std::nullopt, QStringLiteral("can't read %1").arg(timelineName)};
    const ProToolsSessionText::Session &session = *read;
    // Times the reader cannot place would leave an empty report that looks like an answer.
    if (!session.clips.isEmpty()) {
        // The first clip stands for the whole export here. A later clip whose time does not read
        // is skipped in the loop, and a session without clips goes on to a report with no sources.
        const auto format = ProToolsSessionText::timeFormat(session.clips.first().startTC);
        if (format == ProToolsSessionText::TimeFormat::BarsBeats || format == ProToolsSessionText::TimeFormat::Unknown) {
            return AnalysisOutcome{std::nullopt,
                                   QStringLiteral("can't read %1: its clip times are in %2; export the session text "
                                                  "with times in timecode, min:secs, samples or feet+frames")
                                       .arg(timelineName, ProToolsSessionText::formatName(format))};
        }
    }
    const LogIndex log = loadHistory(context);
    const QSet<QString> loggedIds(log.keyBegin(), log.keyEnd());
    QList<MatchedSource> sources; // one per video id, in order of first appearance
    // Video id to position in sources. Positions stay right while the list grows, where pointers
    // to its elements might not.
    QHash<QString, qsizetype> sourceOf;
    ClipFileResolver clipFiles(session.fileNames);
    for (qsizetype done = 0; done < session.clips.size(); ++done) {
        // Asked before each clip, so a stop takes effect within one clip's work.
        if (context.stopped())
            return AnalysisOutcome{};
        context.reportProgress(done, session.clips.size());
        const ProToolsSessionText::PTClip &clip = session.clips.at(done);
        const QString resolved = clipFiles.resolve(clip.clipName);
        std::optional<QString> id = bracketedVideoId(resolved);
        // The log is asked only when the name itself yields no full id.
        if (!id)
            id = loggedIdOfShortBracket(resolved, log, loggedIds, context.services);
        if (!id)
            continue;
        const std::optional<qint64> start = ProToolsSessionText::timeToFrames(clip.startTC, session);
        const std::optional<qint64> end = ProToolsSessionText::timeToFrames(clip.endTC, session);
        // Tested before a source is made, so an id whose clips cannot be placed gets no entry
        // without appearances.
        if (!start || !end)
            continue;
        if (const auto known = sourceOf.constFind(*id); known != sourceOf.cend()) {
            // Everything but the ranges stays as the first appearance set it, even when this clip
            // resolved to another file name.
            sources[*known].timelineAppearances.append(FrameRange{*start, *end});
            continue;
        }
        MatchedSource source = newSource(*id, resolved, log, context);
        source.timelineAppearances.append(FrameRange{*start, *end});
        sourceOf.insert(*id, sources.size());
        sources.append(std::move(source));
    }
    for (MatchedSource &source : sources) {
        source.timelineAppearances = deduplicateRanges(source.timelineAppearances);
        // The ranges have changed since the record was made, and a changed source carries a new
        // id.
        source.id = QUuid::createUuid();
    }
    // Sorting moves the sources, so the positions in sourceOf no longer hold from here on.
    sortByAppearance(sources);

    AnalysisResult result;
    result.projectName = PathText::withoutExtension(timelineName);
    result.timelineName = timelineName;
    // Counts the distinct files listed online, whether or not a clip uses them.
    result.totalFiles = int(session.fileNames.size());
    result.sources = std::move(sources);
    result.fps = session.fps;
    result.rate = session.rate;
    result.parseTimeMs = clock.elapsed();
    result.hasAnalyzed = true;
    return AnalysisOutcome{std::move(result), {}};
}

} // namespace TimelineAnalysis
