#include "core/adoption/EngineAnswer.h"

#include "core/base/DiagnosticsScrubber.h"
#include "core/base/EgressProxy.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/LineCollector.h"
#include "core/tools/ProcessRunner.h"

namespace EngineAnswer {

namespace {

constexpr qsizetype answerLines = 6;
constexpr int stderrTailLines = 4;

} // namespace

QStringList engineArguments(const QString &address)
{
    const QString print = QStringLiteral("--print");
    return {QStringLiteral("--ignore-config"), QStringLiteral("--skip-download"), QStringLiteral("--no-playlist"), QStringLiteral("--no-warnings"),
            print, QStringLiteral("%(id)s"),
            print, QStringLiteral("%(title)s"),
            print, QStringLiteral("%(uploader_id)s"),
            print, QStringLiteral("%(channel)s"),
            print, QStringLiteral("%(uploader)s"),
            print, QStringLiteral("%(upload_date>%Y-%m-%d)s"),
            QStringLiteral("--"), address};
}

Answer ask(const QString &address, std::chrono::milliseconds timeLimit)
{
    Answer answer;
    const auto unreachable = [&answer](const QString &error) {
        answer.kind = Answer::Kind::Unreachable;
        answer.error = error;
        return answer;
    };
    // The engine the downloads run, and never a tool-folder copy that no longer matches its pin.
    const QString engine = BinaryManager::resolvedYtdlpPath();
    if (engine.isEmpty())
        return unreachable(QStringLiteral("yt-dlp not found"));
    if (!BinaryManager::verifyIntegrity(QStringLiteral("yt-dlp")))
        return unreachable(QStringLiteral("yt-dlp integrity check failed"));

    // Where the address leads is the page's choice: the engine goes out through the same gate as
    // a download's.
    const std::shared_ptr<EgressProxy> proxy = EgressProxy::whileRefusing();

    LineCollector output;
    LineCollector errors;
    ProcessRunner runner;
    runner.setTimeLimit(timeLimit);
    runner.setBaseEnvironment(EgressProxy::engineEnvironment(proxy.get()));
    try {
        answer.status = runner.runBlocking(engine, engineArguments(address), {},
                                           [&output](const QString &line) { output.append(line); },
                                           [&errors](const QString &line) { errors.append(line); });
    } catch (const ProcessLaunchError &error) {
        return unreachable(error.message());
    }
    answer.lines = output.lines();
    answer.stderrText = errors.lines().join(QLatin1Char('\n'));
    answer.stderrTail = DiagnosticsScrubber::sanitizeMultiline(answer.stderrText, stderrTailLines);
    // A run stopped at its limit ends by signal; whatever it printed first is no answer.
    answer.kind = answer.status == 0 && !runner.timedOut() && answer.lines.size() >= answerLines
                      ? Answer::Kind::Answered
                      : Answer::Kind::NotAnswered;
    return answer;
}

} // namespace EngineAnswer
