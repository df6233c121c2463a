#include "adoption/VideoIdAdoption.h"

#include "adoption/AdoptionPlan.h"
#include "base/DiagnosticsManager.h"
#include "base/DiagnosticsOperationHandle.h"
#include "base/DiagnosticsScrubber.h"
#include "media/MetadataTagger.h"
#include "records/CSVLogger.h"
#include "tools/BinaryManager.h"
#include "tools/LineCollector.h"
#include "tools/ProcessRunner.h"

namespace VideoIdAdoption {

namespace {

constexpr qsizetype answerLines = 6;
constexpr int stderrTailLines = 4;

} // namespace

QStringList engineArguments(const QString &watchAddress)
{
    const QString print = QStringLiteral("--print");
    return {QStringLiteral("--skip-download"), QStringLiteral("--no-playlist"), QStringLiteral("--no-warnings"),
            print, QStringLiteral("%(id)s"),
            print, QStringLiteral("%(title)s"),
            print, QStringLiteral("%(uploader_id)s"),
            print, QStringLiteral("%(channel)s"),
            print, QStringLiteral("%(uploader)s"),
            print, QStringLiteral("%(upload_date>%Y-%m-%d)s"),
            QStringLiteral("--"), watchAddress};
}

bool adoptYouTubeFile(const QString &libraryFolder, const BatchItem &item, std::chrono::milliseconds timeLimit)
{
    const QString address = AdoptionPlan::watchPageAddress(item.youtubeId);
    const QString fileExt = DiagnosticsScrubber::fileType(item.filename);
    const auto operation = DiagnosticsManager::shared().beginOperation(
        DiagnosticsCategory::Metadata, QStringLiteral("batch adopt youtube file"),
        {{QStringLiteral("file_ext"), fileExt}},
        {{QStringLiteral("url"), address}, {QStringLiteral("file_path"), item.url},
         {QStringLiteral("filename"), item.filename}});
    const auto threw = [&](const QString &error) {
        operation->fail(QStringLiteral("batch adopt metadata fetch threw"), {{QStringLiteral("error"), error}},
                        {{QStringLiteral("error"), error}, {QStringLiteral("url"), address},
                         {QStringLiteral("file_path"), item.url}});
        return false;
    };

    // The engine the downloads run, and never a tool-folder copy that no longer matches its pin.
    const QString engine = BinaryManager::resolvedYtdlpPath();
    if (engine.isEmpty())
        return threw(QStringLiteral("yt-dlp not found"));
    if (!BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")))
        return threw(QStringLiteral("yt-dlp integrity check failed"));

    LineCollector output;
    LineCollector errors;
    ProcessRunner runner;
    runner.setTimeLimit(timeLimit);
    int status = 0;
    try {
        status = runner.runBlocking(engine, engineArguments(address), {},
                                    [&output](const QString &line) { output.append(line); },
                                    [&errors](const QString &line) { errors.append(line); });
    } catch (const ProcessLaunchError &error) {
        return threw(error.message());
    }

    const QStringList lines = output.lines();
    const QString stderrText = errors.lines().join(QLatin1Char('\n'));
    const QString stderrTail = DiagnosticsScrubber::sanitizeMultiline(stderrText, stderrTailLines);
    // A run stopped at its limit exits by signal, yet whatever it printed first is no answer.
    if (status != 0 || runner.timedOut() || lines.size() < answerLines) {
        operation->fail(QStringLiteral("batch adopt metadata fetch failed"),
                        {{QStringLiteral("exit_code"), QString::number(status)},
                         {QStringLiteral("stdout_lines"), QString::number(lines.size())},
                         {QStringLiteral("stderr_tail"), stderrTail}},
                        {{QStringLiteral("stderr"), stderrText}, {QStringLiteral("url"), address},
                         {QStringLiteral("file_path"), item.url}});
        return false;
    }

    const AdoptionPlan::LogRow row = AdoptionPlan::videoIdRow(item, address, lines);
    const auto logged = CSVLogger::logIn(libraryFolder, row.handle, row.displayName, row.title, row.url,
                                         row.uploadDate, row.videoId, row.filename, row.tag, row.sha256);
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
    operation->succeed(QStringLiteral("batch adopt complete"),
                       {{QStringLiteral("file_ext"), fileExt}, {QStringLiteral("stderr_tail"), stderrTail}},
                       {{QStringLiteral("stderr"), stderrText}, {QStringLiteral("url"), address},
                        {QStringLiteral("file_path"), item.url}});
    return true;
}

} // namespace VideoIdAdoption
