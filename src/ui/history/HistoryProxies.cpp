/*
 * Keeps, by entry id, the running, failed and ready state of proxy jobs and the proxy files found
 * on disk, and emits changed(id) after altering them. generateProxy enters the id in m_progress,
 * starts the job and sends its end to finish, which clears the running state and leaves a ready or
 * failed mark. A job counts as live while its id is in m_progress or m_processes, so cancelProxy
 * works by taking it out of both. proxyList joins the ready file with the found ones, and the
 * badges are chosen from that list.
 */
#include "ui/history/HistoryProxies.h"

#include "core/base/DesktopNotices.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/tools/ProcessRunner.h"
#include "ui/history/HistoryRowRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

HistoryProxies::HistoryProxies(DiagnosticsManager &diagnostics, QObject *parent)
    : QObject(parent)
    , m_diagnostics(diagnostics)
{
}

HistoryProxies::~HistoryProxies() = default;

void HistoryProxies::setFailedDelaysForTesting(int failedMs, int noSourceMs)
{
    m_failedMs = failedMs;
    m_noSourceMs = noSourceMs;
}

// --- Jobs ----------------------------------------------------------------------------------------

void HistoryProxies::generateProxy(const QUuid &id, const std::optional<QString> &sourceFile, const QString &tier,
                                   ProxyQueueManager::Format format, const QString &sourceURL, const QString &filename)
{
    DiagnosticsManager &diagnostics = m_diagnostics;
    // These fields carry only the format, the tier and the source's file type; the address, the
    // file name and full paths go into the separate extra map.
    const QMap<QString, QString> scrubbed{
        {QStringLiteral("format"), ProxyQueueManager::formatText(format)},
        {QStringLiteral("tier"), tier},
        {QStringLiteral("source_ext"),
         sourceFile ? DiagnosticsScrubber::fileType(*sourceFile) : QStringLiteral("(unknown)")}};
    QMap<QString, QString> extra{{QStringLiteral("source_url"), sourceURL}, {QStringLiteral("filename"), filename}};
    if (sourceFile)
        extra.insert(QStringLiteral("source_file"), *sourceFile);
    const auto operation =
        diagnostics.beginOperation(DiagnosticsCategory::Proxy, QStringLiteral("generate proxy"), scrubbed, extra);
    // No job starts on this path, so m_progress stays untouched and the operation is ended here.
    // The mark uses its own delay, 6000 ms by default against 8000 ms for a job that ran and
    // failed.
    if (!sourceFile) {
        operation->fail(QStringLiteral("source file could not be resolved"));
        DesktopNotices::current().playSound(QStringLiteral("Basso"));
        markFailed(id, m_noSourceMs);
        return;
    }
    // Must come before the generator is called: the id in m_progress is what tells the
    // continuation the job was not cancelled. Without it, a job ending before its runner was
    // registered would be taken for a cancelled one.
    m_progress.insert(id, 0.0);
    m_failed.remove(id);
    Q_EMIT changed(id);

    QPointer<HistoryProxies> self(this);
    const auto onProgress = [self, id](double fraction) {
        // Reports may come from any thread; the maps are only touched on this one.
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, fraction] {
                // A report still queued when the job finished or was cancelled is dropped here;
                // inserting it would bring the running line back with nothing left to remove it.
                if (!self || !self->m_progress.contains(id))
                    return;
                // Keeps the stored value within 0 to 1, so a reported 1.2 is stored as 1.0.
                self->m_progress.insert(id, qBound(0.0, fraction, 1.0));
                Q_EMIT self->changed(id);
            },
            Qt::QueuedConnection);
    };
    const auto onProcess = [self, id](ProcessRunner *runner) {
        ProxyQueueManager::registerJob(runner);
        if (self)
            self->registerProcess(id, runner);
    };
    // The library folder is asked for at this moment, so a later change of folder does not affect
    // a job already started. With no folder function set, the generator receives an empty string.
    QFuture<std::optional<QString>> job =
        m_generate ? m_generate(*sourceFile, tier, format, onProgress, onProcess)
                   : ProxyQueueManager::generate(*sourceFile, m_libraryFolder ? m_libraryFolder() : QString(), tier,
                                                 format, operation, onProgress, onProcess);
    // Continued on the application rather than on this object: a test's generator may finish
    // its future on another thread while the tab goes away.
    job.then(QCoreApplication::instance(),
              [self, id, operation, diagnostics = &diagnostics](const std::optional<QString> &output) {
                  // A job whose list has closed still ends its operation and sounds its outcome;
                  // only its marks have nowhere to show.
                  const bool cancelled =
                      self && !self->m_processes.contains(id) && !self->m_progress.contains(id);
                  // Tested before the output is looked at, so a cancelled run that still delivers
                  // a file gets no ready mark and no sound.
                  if (cancelled) {
                      // Neither failed nor succeeded: the user stopped it.
                      diagnostics->log(DiagnosticsLevel::Warning, operation->category(),
                                       QStringLiteral("proxy generation cancelled"), {}, {}, operation->id());
                      return;
                  }
                  if (output)
                      operation->succeed(QStringLiteral("proxy generation complete"),
                                         {{QStringLiteral("proxy_ext"), DiagnosticsScrubber::fileType(*output)}},
                                         {{QStringLiteral("proxy_file"), *output}});
                  else
                      operation->fail(QStringLiteral("proxy generation failed"));
                  if (self)
                      self->finish(id, output);
                  else
                      DesktopNotices::current().playSound(output ? QStringLiteral("Glass") : QStringLiteral("Basso"));
              })
        .onFailed(QCoreApplication::instance(), [self, id, operation] {
            // Runs when the job or the continuation above throws. The check keeps an outcome from
            // being handled twice: finish and cancelProxy both take the id out of the two maps, so
            // an exception arriving after either of them does nothing here.
            if (self && (self->m_processes.contains(id) || self->m_progress.contains(id))) {
                operation->fail(QStringLiteral("proxy generation failed"));
                self->finish(id, std::nullopt);
            }
        });
}

// Ends the running state first, then records the outcome. A missing output means failure.
void HistoryProxies::finish(const QUuid &id, const std::optional<QString> &output)
{
    // take empties the map entry and returns the runner in one step. The pointer is null when no
    // runner was registered or it has already been destroyed, and there is then nothing to
    // unregister.
    if (const QPointer<ProcessRunner> runner = m_processes.take(id))
        ProxyQueueManager::unregisterJob(runner);
    m_progress.remove(id);
    if (!output) {
        DesktopNotices::current().playSound(QStringLiteral("Basso"));
        markFailed(id, m_failedMs);
        return;
    }
    DesktopNotices::current().playSound(QStringLiteral("Glass"));
    m_success.insert(id, *output);
    // Listing the file here as well keeps it in proxyList after the ready line is dismissed,
    // without waiting for the next refresh. The check avoids a duplicate when a proxy is generated
    // again to the same path.
    QStringList &files = m_files[id];
    if (!files.contains(*output))
        files.append(*output);
    Q_EMIT changed(id);
}

void HistoryProxies::markFailed(const QUuid &id, int forMs)
{
    m_failed.insert(id);
    Q_EMIT changed(id);
    // With this as the timer's context, the callback does not run once the object is destroyed. If
    // a new job has cleared the mark meanwhile, remove returns false and no signal is sent.
    QTimer::singleShot(forMs, this, [this, id] {
        if (m_failed.remove(id))
            Q_EMIT changed(id);
    });
}

// Both maps have to lose the id, because the continuation in generateProxy treats a run as
// cancelled only when neither holds it. If one kept it, the run's end would be shown as failed or
// ready.
void HistoryProxies::cancelProxy(const QUuid &id)
{
    // Only asked to stop: the run's end arrives later and finds the entry gone, so it counts as
    // cancelled and shows nothing.
    if (const QPointer<ProcessRunner> runner = m_processes.take(id)) {
        ProxyQueueManager::unregisterJob(runner);
        runner->cancel();
    }
    if (m_progress.remove(id))
        Q_EMIT changed(id);
}

void HistoryProxies::dismissProxySuccess(const QUuid &id)
{
    // Only the ready mark goes; the file stays in m_files and so keeps its badge.
    if (m_success.remove(id))
        Q_EMIT changed(id);
}

std::optional<double> HistoryProxies::progress(const QUuid &id) const
{
    const auto it = m_progress.constFind(id);
    return it == m_progress.constEnd() ? std::nullopt : std::optional<double>(*it);
}

bool HistoryProxies::hasProcess(const QUuid &id) const
{
    // value gives a null pointer for an unknown id without adding an entry. A runner that has been
    // destroyed reads as null too, so the answer is false even while its entry remains.
    return !m_processes.value(id).isNull();
}

std::optional<QString> HistoryProxies::successFile(const QUuid &id) const
{
    const auto it = m_success.constFind(id);
    return it == m_success.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void HistoryProxies::registerProcess(const QUuid &id, ProcessRunner *runner)
{
    m_processes.insert(id, runner);
    Q_EMIT changed(id);
}

// --- Files and badges ----------------------------------------------------------------------------

void HistoryProxies::setFileURLs(const QHash<QUuid, QStringList> &files)
{
    // Collects the ids from both the old and the new map, so an entry whose files have all
    // disappeared is refreshed too.
    QSet<QUuid> touched;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        touched.insert(it.key());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        touched.insert(it.key());
    // Replaces the map whole: a file added by finish stays here only if the new map lists it,
    // though its ready mark still puts it in proxyList.
    m_files = files;
    // A ready line names a file that may have gone since (the settings' "delete all proxies", a
    // file manager): it goes with it. Only the few just-made proxies are looked at.
    for (auto it = m_success.begin(); it != m_success.end();) {
        if (QFileInfo::exists(it.value())) {
            ++it;
        } else {
            touched.insert(it.key());
            // erase returns the next position, so the iterator is advanced by hand only in the
            // other branch.
            it = m_success.erase(it);
        }
    }
    // Signals go out after both maps are settled, so a slot reading proxyList sees the final
    // state.
    for (const QUuid &id : std::as_const(touched))
        Q_EMIT changed(id);
}

QStringList HistoryProxies::proxyList(const QUuid &id) const
{
    // With b.mp4 ready and a.mp4 and b.mp4 found, the result is b.mp4, a.mp4.
    QStringList list;
    if (const auto success = successFile(id))
        list.append(*success);
    for (const QString &file : m_files.value(id)) {
        if (!list.contains(file))
            list.append(file);
    }
    return list;
}

QStringList HistoryProxies::badges(const QUuid &id) const
{
    return HistoryRowRules::chosenBadges(proxyList(id));
}

void HistoryProxies::deleteProxyKind(const QUuid &id, const QString &badgeFile, const QStringList &proxyList)
{
    // The clicked badge only supplies the kind; files of the other kind are left alone.
    const bool audio = HistoryRowRules::isAudioProxy(badgeFile);
    for (const QString &file : proxyList) {
        if (HistoryRowRules::isAudioProxy(file) == audio)
            QFile::remove(file); // a file that stays shows again after the next refresh
    }
    const auto it = m_files.find(id);
    if (it != m_files.end()) {
        // Filters the stored list by kind rather than by the names passed in, so files found since
        // the row was drawn are forgotten as well, until the next refresh lists them.
        it->removeIf([audio](const QString &file) { return HistoryRowRules::isAudioProxy(file) == audio; });
        if (it->isEmpty())
            m_files.erase(it);
    }
    if (const auto success = successFile(id); success && HistoryRowRules::isAudioProxy(*success) == audio)
        m_success.remove(id);
    Q_EMIT changed(id);
}
