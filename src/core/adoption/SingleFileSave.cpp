#include "core/adoption/SingleFileSave.h"

#include "core/adoption/AdoptableFile.h"
#include "core/adoption/FilenameAnalysis.h"
#include "core/adoption/KnownFileCheck.h"
#include "core/adoption/RenameSuggestion.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/base/ErrorLogger.h"
#include "core/base/WorkPool.h"
#include "core/media/FileReplacement.h"
#include "core/media/MetadataTagger.h"
#include "core/media/PHashIndex.h"
#include "core/media/PHashManager.h"
#include "core/media/RewrittenFile.h"
#include "core/records/CSVLogger.h"
#include "core/records/DownloadLog.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/FileDigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrent>

namespace SingleFileSave {

namespace {

const QString errorContext = QStringLiteral("external adopt save");

QString firstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Moves the file to the proposed name in its own folder, never over another file: the move
// itself refuses a target that appears after the check.
void rename(const Request &request, Result &result)
{
    if (!request.applyRename || request.suggestedRename.isEmpty() || request.suggestedRename == request.filename)
        return;
    const QString extension = QFileInfo(request.suggestedRename).suffix();
    const std::optional<QString> name = RenameSuggestion::safeFileName(request.suggestedRename, extension);
    if (!name || *name == request.filename)
        return;
    const QString target = QFileInfo(request.filePath).dir().filePath(*name);
    if (QFileInfo::exists(target)) {
        result.renameWarning = renameExistsWarning;
        return;
    }
    QFile file(request.filePath);
    if (!file.rename(target)) {
        result.renameWarning = QFileInfo::exists(target) ? QString(renameExistsWarning)
                                                         : renameFailedPrefix + file.errorString();
        return;
    }
    result.filePath = target;
    result.filename = *name;
}

// A metadata text the row may take: "NA" and the like stand for nothing.
QString known(const QString &text)
{
    return KnownFileCheck::isValid(text) ? text : QString();
}

QString known(const std::optional<QString> &text)
{
    return text ? known(*text) : QString();
}

void reportLibraryFailure(Result &result, const QString &what)
{
    result.libraryWriteFailed = true;
    ErrorLogger::log(QStringLiteral("%1 (%2): %3")
                         .arg(what, DiagnosticsScrubber::fileType(result.filename), libraryUnwritableMessage),
                     errorContext);
}

} // namespace

QString handleInFilename(const QString &filename)
{
    const QStringList parts = ExternalFileAdoption::withoutExtension(filename).split(QStringLiteral(" - "));
    if (parts.size() < 2)
        return {};
    QString first = parts.first();
    while (!first.isEmpty() && (first.front() == u' ' || first.front() == u'\t'))
        first.remove(0, 1);
    while (!first.isEmpty() && (first.back() == u' ' || first.back() == u'\t'))
        first.chop(1);
    return first.startsWith(u'@') || first.startsWith(u'_') ? first : QString();
}

Result run(const Request &request, DownloadLog &log, OriginalSourceStore &store, const std::function<void()> &taggingStarted)
{
    Result result;
    result.filePath = request.filePath;
    result.filename = request.filename;
    const QString address = request.sourceURL.trimmed();
    const OriginalSourceDraft &draft = request.draft;

    // A name the log cannot keep may still be mended by the rename the user asked for.
    result.fileProblem = AdoptableFile::problem(request.filePath);
    if (!result.fileProblem.isEmpty() && result.fileProblem != AdoptableFile::unloggableNameReason)
        return result;

    rename(request, result);
    const bool renamed = result.filename != request.filename;
    result.fileProblem = AdoptableFile::nameProblem(result.filePath);
    if (!result.fileProblem.isEmpty())
        return result;

    if (draft.isPopulated()) {
        const bool byId = !request.fetchedVideoId.isEmpty();
        OriginalSource record = draft.toOriginalSource(byId ? QStringLiteral("video_id") : QStringLiteral("filename"));
        if (!address.isEmpty())
            record.obtainedURL = address;
        const QString key = byId ? request.fetchedVideoId : QStringLiteral("filename::") + result.filename;
        if (!store.appendEvent(key, record))
            reportLibraryFailure(result, QStringLiteral("the original-source record of an adopted file"));
    }

    // The row says what the sheet showed: a copy of a logged clip takes its row's names and date,
    // not the copy's file name.
    const VideoMetadata fetched = request.fetchedMetadata.value_or(VideoMetadata{});
    const QString fetchedHandle = firstNonEmpty({known(fetched.uploaderId), known(fetched.uploader)});
    const QString handle = firstNonEmpty({draft.creator, draft.provider, fetchedHandle, handleInFilename(result.filename)});
    result.videoId = firstNonEmpty({request.fetchedVideoId, draft.assetId,
                                    ExternalFileAdoption::analyzeFilename(result.filename).youtubeId()});
    // A file adopted again keeps the id its row was given, so it stays one row.
    if (result.videoId.isEmpty())
        result.videoId = DownloadLog::videoIdOfFile(log.folder(), result.filename).value_or(QString());
    if (result.videoId.isEmpty())
        result.videoId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    // One file, one row. A row the fetch (or an earlier adoption) wrote under the opening name
    // takes the new name first, so the append finds this file logged and adds nothing; the label
    // then goes onto that row. Edits match id and name, so another logged copy of the id stays.
    if (renamed)
        log.updateFilename(result.videoId, request.filename, result.filename);
    const CSVLogger::LogOutcome logged = log.log(
        {.handle = handle,
         .displayName = firstNonEmpty({draft.agency, known(fetched.channel), handle}),
         .title = firstNonEmpty({draft.title, request.fetchedTitle, known(fetched.title),
                                 ExternalFileAdoption::withoutExtension(result.filename)}),
         .url = address,
         .uploadDate = firstNonEmpty({draft.year, known(fetched.uploadDate)}),
         .videoId = result.videoId,
         .filename = result.filename,
         .projectTag = request.tagText,
         .sha256 = FileDigest::sha256Hex(result.filePath)});
    if (logged == CSVLogger::LogOutcome::Failed)
        reportLibraryFailure(result, QStringLiteral("the download-log row of an adopted file"));
    else if (logged == CSVLogger::LogOutcome::AlreadyLogged && !request.tagText.isEmpty()
             && !log.updateLabel(result.videoId, result.filename, request.tagText))
        reportLibraryFailure(result, QStringLiteral("the project label of an adopted file"));

    if (!address.isEmpty()) {
        result.tagAttempted = true;
        if (taggingStarted)
            taggingStarted();
        // Waiting is safe on a pool thread: a tag job not yet started runs on this thread.
        result.tagWritten = MetadataTagger::tagFile(result.filePath, address).result();
        // The tag rewrote the file: the row names it as it now is.
        if (result.tagWritten && logged != CSVLogger::LogOutcome::Failed)
            RewrittenFile::recordChecksum(log, result.filePath, result.videoId);
        if (!result.tagWritten && FileReplacement::isReadOnly(FileReplacement::rewriteTarget(result.filePath)))
            result.tagFailureReason = readOnlyReason;
        if (!result.tagWritten)
            ErrorLogger::log(QStringLiteral("couldn't write the source tag into an adopted file (%1)")
                                 .arg(DiagnosticsScrubber::fileType(result.filename)),
                             errorContext);
    }
    return result;
}

QFuture<void> hashInBackground(const QString &filePath, const QString &videoId, const QString &indexPath)
{
    return WorkPool::run([filePath, videoId, indexPath] {
        if (const auto hashes = PHashManager::computeHashes(filePath))
            PHashIndex::saveHash(videoId, *hashes, indexPath);
    });
}

} // namespace SingleFileSave
