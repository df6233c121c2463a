/*
 * Adopts one file known by its video id, in a fixed order: ask the engine, log the row, tag the
 * file, then record the checksum anew if the row carried one. A step that fails ends the operation
 * with its own message and returns false, so the later steps don't run. Logging comes before
 * tagging, so a failed log write leaves the file untouched, while a failed tag leaves the row in
 * place.
 */
#include "core/adoption/VideoIdAdoption.h"

#include "core/adoption/AdoptionPlan.h"
#include "core/adoption/EngineAnswer.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsOperationHandle.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/media/MetadataTagger.h"
#include "core/media/RewrittenFile.h"
#include "core/records/CSVLogger.h"
#include "core/records/DownloadLog.h"

namespace VideoIdAdoption {

QStringList engineArguments(const QString &watchAddress)
{
    return EngineAnswer::engineArguments(watchAddress);
}

bool adoptYouTubeFile(DownloadLog &log, const QString &libraryFolder, const BatchItem &item, std::chrono::milliseconds timeLimit)
{
    const QString address = AdoptionPlan::watchPageAddress(item.youtubeId);
    const QString fileExt = DiagnosticsScrubber::fileType(item.filename);
    // The diagnostics calls here take two sets of fields. Address, path, file name and the whole
    // stderr text go into the second set, the first gets the file type, counts, exit code, error
    // text and stderr tail. A new field has to keep to this split.
    const auto operation = DiagnosticsManager::shared().beginOperation(
        DiagnosticsCategory::Metadata, QStringLiteral("batch adopt youtube file"),
        {{QStringLiteral("file_ext"), fileExt}},
        {{QStringLiteral("url"), address}, {QStringLiteral("file_path"), item.url},
         {QStringLiteral("filename"), item.filename}});
    const EngineAnswer::Answer answer = EngineAnswer::ask(address, timeLimit);
    if (answer.kind == EngineAnswer::Answer::Kind::Unreachable) {
        operation->fail(QStringLiteral("batch adopt metadata fetch threw"), {{QStringLiteral("error"), answer.error}},
                        {{QStringLiteral("error"), answer.error}, {QStringLiteral("url"), address},
                         {QStringLiteral("file_path"), item.url}});
        return false;
    }
    // Both references point into `answer`, which lives until the function returns, so the success
    // report at the end can still use them.
    const QString &stderrText = answer.stderrText;
    const QString &stderrTail = answer.stderrTail;
    if (answer.kind == EngineAnswer::Answer::Kind::NotAnswered) {
        operation->fail(QStringLiteral("batch adopt metadata fetch failed"),
                        {{QStringLiteral("exit_code"), QString::number(answer.status)},
                         {QStringLiteral("stdout_lines"), QString::number(answer.lines.size())},
                         {QStringLiteral("stderr_tail"), stderrTail}},
                        {{QStringLiteral("stderr"), stderrText}, {QStringLiteral("url"), address},
                         {QStringLiteral("file_path"), item.url}});
        return false;
    }

    // The row is built from the printed lines, so this must stay below both checks on
    // `answer.kind`.
    const LogRow row = AdoptionPlan::videoIdRow(item, address, answer.lines);
    const auto logged = log.logIn(libraryFolder, row);
    // Just a failed write stops here. A file whose row is already in the log goes on to be tagged,
    // so adopting it again can supply a tag that an earlier run could not write.
    if (logged == CSVLogger::LogOutcome::Failed) {
        operation->fail(QStringLiteral("batch adopt log write failed"), {{QStringLiteral("file_ext"), fileExt}},
                        {{QStringLiteral("url"), address}, {QStringLiteral("file_path"), item.url}});
        return false;
    }

    // Waiting here is safe on a pool thread: a tag job not yet started runs on this thread.
    if (!MetadataTagger::tagFile(item.url, address).result()) {
        operation->fail(QStringLiteral("batch adopt tagging failed"), {{QStringLiteral("file_ext"), fileExt}},
                        {{QStringLiteral("url"), address}, {QStringLiteral("file_path"), item.url}});
        return false;
    }
    // The tag rewrote the file: the row names it as it now is.
    if (!row.sha256.isEmpty())
        RewrittenFile::recordChecksum(log, item.url, row.videoId);
    operation->succeed(QStringLiteral("batch adopt complete"),
                       {{QStringLiteral("file_ext"), fileExt}, {QStringLiteral("stderr_tail"), stderrTail}},
                       {{QStringLiteral("stderr"), stderrText}, {QStringLiteral("url"), address},
                        {QStringLiteral("file_path"), item.url}});
    return true;
}

} // namespace VideoIdAdoption
