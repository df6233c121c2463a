/*
 * Asks the download engine about a page and writes the adopted file's log row from the answer.
 * begin opens the diagnostics operation, and run takes that handle through the address check, the
 * engine call and the log write, ending it on each path by which it returns. The same engine lines
 * feed both the log row and the returned record, so the two describe one answer. The log write
 * comes last, and its failure still leaves the metadata in the result.
 */
#include "core/adoption/MetadataFetch.h"

#include "core/adoption/AdoptionPlan.h"
#include "core/adoption/EngineAnswer.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsOperationHandle.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/base/ErrorLogger.h"
#include "core/download/DownloadAdmission.h"
#include "core/records/DownloadLog.h"

#include <QFileInfo>
#include <QSet>

namespace MetadataFetch {

bool isAudioFilename(const QString &filename)
{
    static const QSet<QString> audio{
        QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"), QStringLiteral("flac"),
        QStringLiteral("aac"), QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("aiff"),
        QStringLiteral("aif"), QStringLiteral("wma"), QStringLiteral("alac"), QStringLiteral("mka"),
        QStringLiteral("mp2")};
    // suffix() gives only what follows the last full stop, so "Track.FLAC" counts as audio but
    // "mix.mp3.part" does not. A name without an extension gives an empty suffix, which is not in
    // the set.
    return audio.contains(QFileInfo(filename).suffix().toLower());
}

VideoMetadata metadataFrom(const QStringList &engineLines, const QString &address, const QString &filename)
{
    // Q_ASSERT does nothing in a release build, so the caller must make sure of the six lines.
    // Their order is fixed here as id, title, uploader id, channel, uploader and date; a change in
    // the order the engine prints them must be followed here.
    Q_ASSERT(engineLines.size() >= 6);
    VideoMetadata metadata;
    metadata.videoId = engineLines.at(0).trimmed();
    metadata.title = engineLines.at(1).trimmed();
    metadata.uploaderId = VideoMetadata::nilIfNA(engineLines.at(2));
    metadata.channel = VideoMetadata::nilIfNA(engineLines.at(3));
    metadata.uploader = VideoMetadata::nilIfNA(engineLines.at(4));
    // Unlike the three fields before it, the date does not go through nilIfNA, so "NA" stays as
    // text, the same word rebuiltMetadata uses for an empty date.
    metadata.uploadDate = engineLines.at(5).trimmed();
    metadata.vcodec = isAudioFilename(filename) ? QStringLiteral("none") : QStringLiteral("avc1");
    metadata.duration = 0;
    metadata.webpageURL = address;
    return metadata;
}

std::shared_ptr<DiagnosticsOperationHandle> begin(const QString &address, const QString &filename)
{
    return DiagnosticsManager::shared().beginOperation(
        DiagnosticsCategory::Metadata, operationName,
        {{QStringLiteral("url"), DiagnosticsScrubber::urlSummary(address)},
         {QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(filename)}},
        {{QStringLiteral("url"), address}, {QStringLiteral("filename"), filename}});
}

Result run(DownloadLog &log, const QString &libraryFolder, const QString &address, const QString &filename,
           const std::shared_ptr<DiagnosticsOperationHandle> &operation, std::chrono::milliseconds timeLimit)
{
    // An address typed into the sheet passes the download's own admission first.
    const DownloadAdmission::AddressVerdict admission = DownloadAdmission::checkAddress(address.trimmed());
    // A local address ends the fetch before the engine is asked, with the same outcome as an
    // engine that could not be run.
    if (admission.refusal == DownloadAdmission::Refusal::LocalURL) {
        operation->fail(QStringLiteral("local url rejected"), {{QStringLiteral("host"), admission.host}});
        return {Outcome::Unreachable, {}, CSVLogger::LogOutcome::Failed};
    }
    const EngineAnswer::Answer answer = EngineAnswer::ask(address, timeLimit);
    if (answer.kind == EngineAnswer::Answer::Kind::Unreachable) {
        operation->fail(QStringLiteral("metadata fetch threw"), {{QStringLiteral("error"), answer.error}},
                        {{QStringLiteral("error"), answer.error}, {QStringLiteral("url"), address}});
        return {Outcome::Unreachable, {}, CSVLogger::LogOutcome::Failed};
    }
    const QStringList &lines = answer.lines;
    const QString &stderrText = answer.stderrText;
    const QString &stderrTail = answer.stderrTail;
    // The line count goes into the event because exit code 0 with too few lines also ends here,
    // and the code alone would not show the reason.
    if (answer.kind == EngineAnswer::Answer::Kind::NotAnswered) {
        operation->fail(QStringLiteral("metadata fetch failed"),
                        {{QStringLiteral("exit_code"), QString::number(answer.status)},
                         {QStringLiteral("stdout_lines"), QString::number(lines.size())},
                         {QStringLiteral("stderr_tail"), stderrTail}},
                        {{QStringLiteral("stderr"), stderrText}, {QStringLiteral("url"), address}});
        return {Outcome::NotFetched, {}, CSVLogger::LogOutcome::Failed};
    }

    const LogRow row = AdoptionPlan::engineAnswerRow(filename, address, lines);
    // The outcome starts as Fetched and is lowered only when the log write fails. The Failed given
    // for `logged` is a starting value that the next statement replaces.
    Result result{Outcome::Fetched, metadataFrom(lines, address, filename), CSVLogger::LogOutcome::Failed};
    result.logged = log.logIn(libraryFolder, row);
    // Only Failed counts against the fetch; a row that was in the log already is a success like
    // one just appended.
    if (result.logged == CSVLogger::LogOutcome::Failed) {
        // Said so, never shown as "logged": the metadata still serves the rename and the save.
        result.outcome = Outcome::NotLogged;
        ErrorLogger::log(QStringLiteral("couldn't write the download-log row of an adopted file (%1)")
                             .arg(DiagnosticsScrubber::fileType(filename)),
                         QStringLiteral("external adopt metadata fetch"));
        operation->fail(QStringLiteral("metadata fetch log write failed"),
                        {{QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(filename)}},
                        {{QStringLiteral("url"), address}});
        return result;
    }
    // Reported only after the log write, so a success event also means that the row is in the log.
    operation->succeed(QStringLiteral("metadata fetch complete"),
                       {{QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(filename)}, {QStringLiteral("stderr_tail"), stderrTail}},
                       {{QStringLiteral("stderr"), stderrText}, {QStringLiteral("url"), address}});
    return result;
}

} // namespace MetadataFetch
