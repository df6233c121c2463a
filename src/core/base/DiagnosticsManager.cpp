#include "core/base/DiagnosticsManager.h"

#include "core/base/AtomicFile.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/base/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>
#include <QSemaphore>
#include <QUuid>

#include <cstdlib>

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Set while a task of the diagnostics worker runs, so a wait from inside it runs inline instead
// of waiting for itself.
thread_local bool t_onDiagnosticsQueue = false;

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// One compact JSON object with its keys in ascending order (QJsonObject keeps them sorted) and a
// forward slash written as "\/", the escaping the file has always had. A slash can only stand
// inside a string in compact JSON, so replacing every one is exact.
QByteArray encodeLine(const DiagnosticsEventPersisted &event)
{
    QJsonObject details;
    for (auto it = event.details.cbegin(); it != event.details.cend(); ++it)
        details.insert(it.key(), it.value());
    QJsonObject object{
        {QStringLiteral("category"), toString(event.category)},
        {QStringLiteral("details"), details},
        {QStringLiteral("id"), event.id},
        {QStringLiteral("level"), toString(event.level)},
        {QStringLiteral("message"), event.message},
        {QStringLiteral("sessionID"), event.sessionID},
        {QStringLiteral("timestamp"), event.timestamp},
    };
    if (event.operationID)
        object.insert(QStringLiteral("operationID"), *event.operationID);
    return QJsonDocument(object).toJson(QJsonDocument::Compact).replace('/', "\\/");
}

// The last `keep` non-empty lines, each ended by a line feed. Split as bytes: a line feed never
// occurs inside a UTF-8 sequence, and a file damaged by a cut-off write is still cut back.
QByteArray lastNonEmptyLines(const QByteArray &text, int keep)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeIf([](const QByteArray &line) { return line.isEmpty(); });
    if (lines.size() > keep)
        lines = lines.mid(lines.size() - keep);
    QByteArray result = lines.join('\n');
    if (!result.isEmpty())
        result.append('\n');
    return result;
}

} // namespace

namespace DiagnosticsLogFile {

QString pathInAppData(const QString &name)
{
    const QString folder = Paths::appDataFolder();
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

bool append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, kOwnerOnly))
        return false;
    file.write(bytes);
    file.setPermissions(kOwnerOnly);
    return true;
}

void replace(const QString &path, const QByteArray &bytes)
{
    AtomicFile::write(path, bytes, kOwnerOnly);
}

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool isLargerThan(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    return info.exists() && info.size() > limit;
}

} // namespace DiagnosticsLogFile

DiagnosticsManager &DiagnosticsManager::shared()
{
    // Never destroyed: it owns a thread pool, a Qt object, which must not outlive the application
    // object as a static would. Its worker drains while the application object goes, and at exit.
    static DiagnosticsManager *const instance = new DiagnosticsManager;
    return *instance;
}

DiagnosticsManager::DiagnosticsManager()
    : m_sessionID(newUuidText())
{
    m_queue.setMaxThreadCount(1);
    m_queue.setThreadPriority(QThread::LowPriority);
    // Drain while the application object goes, when Qt is still whole: at exit the worker would
    // race the destruction of Qt's own globals (its date formatting crashed there).
    qAddPostRoutine([] { shared().m_queue.waitForDone(); });
    // Where no application object goes (tools without one), at exit, as the static it was did.
    std::atexit([] { shared().m_queue.waitForDone(); });
}

DiagnosticsManager::~DiagnosticsManager()
{
    m_queue.waitForDone();
}

void DiagnosticsManager::log(DiagnosticsLevel level, DiagnosticsCategory category,
                             const QString &message, const QMap<QString, QString> &scrubbed,
                             const QMap<QString, QString> &extra,
                             const std::optional<QString> &operationID)
{
    submit([this, level, category, message, scrubbed, extra, operationID] {
        DiagnosticsEventMemory event;
        DiagnosticsEventPersisted &persisted = event.persisted;
        for (auto it = scrubbed.cbegin(); it != scrubbed.cend(); ++it)
            persisted.details.insert(it.key(), DiagnosticsScrubber::scrubInlineText(it.value()));
        persisted.id = newUuidText();
        persisted.sessionID = m_sessionID;
        persisted.timestamp = diagnosticsTimestamp();
        persisted.level = level;
        persisted.category = category;
        persisted.operationID = operationID;
        persisted.message = message;
        event.extraDetails = extra;
        store(std::move(event));
    });
}

std::shared_ptr<DiagnosticsOperationHandle> DiagnosticsManager::beginOperation(
    DiagnosticsCategory category, const QString &name, const QMap<QString, QString> &scrubbed,
    const QMap<QString, QString> &extra)
{
    std::shared_ptr<DiagnosticsOperationHandle> handle(
        new DiagnosticsOperationHandle(*this, category, name));
    log(DiagnosticsLevel::Info, category, name + QStringLiteral(" started"), scrubbed, extra,
        handle->id());
    return handle;
}

bool DiagnosticsManager::clear()
{
    bool gone = false;
    runAndWait([this, &gone] {
        m_recentEvents.clear();
        const QString path = logPath();
        gone = QFile::remove(path) || !QFileInfo::exists(path);
    });
    return gone;
}

QList<DiagnosticsEventMemory> DiagnosticsManager::recentEvents()
{
    QList<DiagnosticsEventMemory> copy;
    runAndWait([this, &copy] { copy = m_recentEvents; });
    return copy;
}

QMap<QString, QString> DiagnosticsManager::mergedDetails(const QMap<QString, QString> &scrubbed,
                                                         const QMap<QString, QString> &extra)
{
    QMap<QString, QString> merged = scrubbed;
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        if (!it.value().isEmpty())
            merged.insert(it.key(), it.value());
    }
    return merged;
}

QString DiagnosticsManager::logPath()
{
    return DiagnosticsLogFile::pathInAppData(QStringLiteral("diagnostics.ndjson"));
}

void DiagnosticsManager::flush()
{
    runAndWait([] {});
    // The queue's thread also back in its pool's wait: a process forked right after would
    // otherwise find the pool's lock held for ever.
    if (!t_onDiagnosticsQueue)
        m_queue.waitForDone();
}

void DiagnosticsManager::submit(std::function<void()> work)
{
    m_queue.start([work = std::move(work)] {
        const QScopedValueRollback onQueue(t_onDiagnosticsQueue, true);
        work();
    });
}

void DiagnosticsManager::runAndWait(const std::function<void()> &work)
{
    if (t_onDiagnosticsQueue) {
        work();
        return;
    }
    QSemaphore done;
    submit([&] {
        work();
        done.release();
    });
    done.acquire();
}

void DiagnosticsManager::store(DiagnosticsEventMemory event)
{
    const DiagnosticsEventPersisted persisted = event.persisted;
    m_recentEvents.append(std::move(event));
    if (m_recentEvents.size() > maxRecentEvents)
        m_recentEvents.remove(0, m_recentEvents.size() - maxRecentEvents);
    appendToFile(persisted);
}

void DiagnosticsManager::appendToFile(const DiagnosticsEventPersisted &event)
{
    const QByteArray line = encodeLine(event) + '\n';
    const QString path = logPath();
    // Cut back before appending, so right after a trim the file holds at most 1001 lines.
    if (DiagnosticsLogFile::isLargerThan(path, maxLogBytes)) {
        if (const auto text = DiagnosticsLogFile::read(path))
            DiagnosticsLogFile::replace(path, lastNonEmptyLines(*text, linesKeptByTrim));
    }
    DiagnosticsLogFile::append(path, line);
}
