#include "core/download/PlaylistProbe.h"

#include "core/download/DownloadAdmission.h"
#include "core/base/EgressProxy.h"
#include "core/tools/LineCollector.h"
#include "core/tools/ProcessRunner.h"

#include <memory>

namespace PlaylistProbe {

namespace {

constexpr int minimumEntries = 2;

std::optional<PlaylistItem> parseLine(const QString &line)
{
    const qsizetype first = line.indexOf(separator);
    const qsizetype last = line.lastIndexOf(separator);
    if (first < 0 || last == first)
        return std::nullopt;
    const QString id = line.left(first).trimmed();
    QString title = line.mid(first + separator.size(), last - first - separator.size()).trimmed();
    const QString url = line.mid(last + separator.size()).trimmed();
    if (id.isEmpty() || url.isEmpty())
        return std::nullopt;
    if (title.isEmpty())
        title = id;
    return PlaylistItem{id, title, url, true};
}

} // namespace

QStringList arguments(const QString &url)
{
    return {QStringLiteral("--ignore-config"), QStringLiteral("--flat-playlist"), QStringLiteral("--no-warnings"),
            QStringLiteral("--print"), QStringLiteral("%(id)s|||%(title)s|||%(webpage_url)s"),
            QStringLiteral("--"), url};
}

std::optional<QList<PlaylistItem>> parseOutput(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            kept.append(line);
    if (kept.size() < minimumEntries)
        return std::nullopt;

    QList<PlaylistItem> items;
    for (const QString &line : kept)
        if (auto item = parseLine(line))
            items.append(*item);
    if (items.size() < minimumEntries)
        return std::nullopt;
    return items;
}

QFuture<std::optional<QList<PlaylistItem>>> check(const QString &enginePath, const QString &url,
                                                  std::chrono::milliseconds timeLimit)
{
    using Result = std::optional<QList<PlaylistItem>>;
    // An address the download would refuse is not listed either: the engine would fetch it
    // first. It reads as one video, whose download then says why it is refused.
    if (DownloadAdmission::checkAddress(url).refusal == DownloadAdmission::Refusal::LocalURL)
        return QtFuture::makeReadyFuture(Result());
    std::shared_ptr<EgressProxy> proxy = EgressProxy::whileRefusing();
    // The runner must outlive its run; it goes once the result is known, from its own thread.
    auto *runner = new ProcessRunner;
    runner->setTimeLimit(timeLimit);
    runner->setBaseEnvironment(EgressProxy::engineEnvironment(proxy.get()));
    auto collector = std::make_shared<LineCollector>();
    return runner
        ->run(enginePath, arguments(url), {},
              [collector](const QString &line) { collector->append(line); },
              [](const QString &) {})
        .then([collector](int status) -> Result {
            if (status != 0)
                return std::nullopt;
            return parseOutput(collector->lines());
        })
        .onFailed([] { return Result(); })
        .then([runner, proxy](Result result) {
            runner->deleteLater();
            return result;
        });
}

} // namespace PlaylistProbe
