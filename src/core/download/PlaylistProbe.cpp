/*
 * Lists the entries behind an address by running the engine in its flat mode and reading one entry
 * from each printed line. check() turns away refused addresses first, then verifies the engine's
 * pin on a worker, runs it and hands the collected lines to parseOutput(). That drops blank and
 * malformed lines and gives a list only if at least two entries remain. Every failure on the way
 * becomes the same empty result, which the caller reads as a single video.
 */
#include "core/download/PlaylistProbe.h"

#include "core/base/EgressProxy.h"
#include "core/base/WorkPool.h"
#include "core/download/DownloadAdmission.h"
#include "core/tools/LineCollector.h"
#include "core/tools/ProcessRunner.h"
#include "core/tools/ToolLocator.h"

#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace PlaylistProbe {

namespace {

constexpr int minimumEntries = 2;

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool isSamePage(const QUrl &a, const QUrl &b)
{
    // "/list/" and "/list#top" on one host count as the same page. The query stays in the
    // comparison, so two addresses that differ only there are different pages.
    const auto same = QUrl::StripTrailingSlash | QUrl::NormalizePathSegments | QUrl::RemoveFragment;
    return a.adjusted(same) == b.adjusted(same);
}

std::optional<PlaylistItem> parseLine(const QString &line, const QUrl &page)
{
    // The first two separators and the last one are the boundaries. "a|||b|||c|||d|||e" gives the
    // id "a", the own address "b", the title "c|||d" and the page "e". With only two separators
    // the last is also the second, and the line is dropped.
    const qsizetype first = line.indexOf(separator);
    const qsizetype second = first < 0 ? -1 : line.indexOf(separator, first + separator.size());
    const qsizetype last = line.lastIndexOf(separator);
    if (second < 0 || last == second)
        return std::nullopt;
    const QString id = line.left(first).trimmed();
    const QString own = line.mid(first + separator.size(), second - first - separator.size()).trimmed();
    QString title = line.mid(second + separator.size(), last - second - separator.size()).trimmed();
    QString url = line.mid(last + separator.size()).trimmed();
    if (id.isEmpty() || url.isEmpty())
        return std::nullopt;
    if (title.isEmpty())
        title = id;
    // The own address replaces the page only if it is a full http or https address and not the
    // listing again; a bare id in that field leaves the page address in place. Without a listed
    // page nothing is replaced.
    const QUrl ownURL(own, QUrl::StrictMode);
    if (page.isValid() && isSamePage(QUrl(url), page) && isWebAddress(ownURL) && !isSamePage(ownURL, page))
        url = own;
    return PlaylistItem{id, title, url, true};
}

} // namespace

QStringList arguments(const QString &url)
{
    return {QStringLiteral("--ignore-config"), QStringLiteral("--flat-playlist"), QStringLiteral("--no-warnings"),
            QStringLiteral("--print"), QStringLiteral("%(id)s|||%(url)s|||%(title)s|||%(webpage_url)s"),
            QStringLiteral("--"), url};
}

std::optional<QList<PlaylistItem>> parseOutput(const QStringList &lines, const QString &page)
{
    const QUrl pageURL(page.trimmed());
    QStringList kept;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            kept.append(line);
    // Counted here and again after parsing, because a line that is not blank can still be
    // unusable: two lines, one of them without a page address, give nothing.
    if (kept.size() < minimumEntries)
        return std::nullopt;

    QList<PlaylistItem> items;
    for (const QString &line : kept)
        if (auto item = parseLine(line, pageURL))
            items.append(*item);
    if (items.size() < minimumEntries)
        return std::nullopt;
    return items;
}

QFuture<std::optional<QList<PlaylistItem>>> check(const QString &enginePath, const QString &url,
                                                  std::chrono::milliseconds timeLimit)
{
    using Result = std::optional<QList<PlaylistItem>>;
    // An address the download would refuse (local, or not a web address at all: garbage text, an
    // ftp address) is not listed either: the engine would fetch it first. It reads as one video,
    // whose download then says why it is refused.
    if (DownloadAdmission::checkAddress(url).refusal)
        return QtFuture::makeReadyFuture(Result());
    // The runner must outlive its run; it goes once the result is known, from its own thread.
    auto *runner = new ProcessRunner;
    // Set before the run starts, so that the limit covers it.
    runner->setTimeLimit(timeLimit);
    // Naming the runner as the context brings the continuation back from the worker to the
    // runner's thread, where the process is then started.
    return WorkPool::run([enginePath] { return ToolLocator::pinHolds(enginePath); })
        .then(runner,
              [runner, enginePath, url](bool pinHolds) {
                  // The launch checks the pin again, now against what this check just learned.
                  if (!pinHolds)
                      return QtFuture::makeReadyFuture(Result());
                  // The last continuation captures the proxy as well, although it does not use it:
                  // that keeps the proxy alive until the engine has exited.
                  std::shared_ptr<EgressProxy> proxy = EgressProxy::whileRefusing();
                  runner->setBaseEnvironment(EgressProxy::engineEnvironment(proxy.get()));
                  auto collector = std::make_shared<LineCollector>();
                  return runner
                      ->run(enginePath, arguments(url), {},
                            [collector](const QString &line) { collector->append(line); },
                            [](const QString &) {})
                      .then([collector, url, proxy](int status) -> Result {
                          if (status != 0)
                              return std::nullopt;
                          return parseOutput(collector->lines(), url);
                      })
                      .onFailed([] { return Result(); });
              })
        .unwrap()
        .onFailed([] { return Result(); })
        .then([runner](Result result) {
            // The handler before this step has turned a failure into an empty result, so the
            // runner is released after a failed run too. deleteLater() leaves the deletion to the
            // event loop, as this can run inside a call made by the runner itself.
            runner->deleteLater();
            return result;
        });
}

} // namespace PlaylistProbe
