#pragma once

#include "core/base/DiagnosticsEvent.h"
#include "core/base/DiagnosticsOperationHandle.h"
#include "core/base/DiagnosticsTypes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// The structured log that every part of the application writes to. The last 300 events stay in
// memory with their extra details for the bug report; every event is also appended, without
// them, as one JSON line to diagnostics.ndjson in the application-data folder, which is cut back
// to its last 1000 lines once it grows past 750000 bytes.
//
// All work runs on one worker thread of its own, in the order of submission; log() and the
// operation calls only copy their arguments and never wait.
class Library;

class DiagnosticsManager
{
public:
    static constexpr int maxRecentEvents = 300;
    static constexpr qint64 maxLogBytes = 750000;
    static constexpr int linesKeptByTrim = 1000;

    static DiagnosticsManager &shared();

    // scrubbed: values already reduced by DiagnosticsScrubber (or harmless counts and phases);
    // they are scrubbed once more and written to disk. extra: the raw values, memory only.
    void log(DiagnosticsLevel level, DiagnosticsCategory category, const QString &message,
             const QMap<QString, QString> &scrubbed = {}, const QMap<QString, QString> &extra = {},
             const std::optional<QString> &operationID = std::nullopt);

    // Logs name + " started" under a new operation id and returns the job's handle.
    std::shared_ptr<DiagnosticsOperationHandle> beginOperation(
        DiagnosticsCategory category, const QString &name,
        const QMap<QString, QString> &scrubbed = {}, const QMap<QString, QString> &extra = {});

    // Empties memory and deletes the file, after every event submitted before the call. True when
    // the file is gone afterwards (a missing file counts as gone).
    bool clear();

    // For the bug report: this run's id, and a copy of the events in memory, oldest first,
    // taken after every event submitted before the call has been stored.
    QString sessionID() const { return m_sessionID; }
    QList<DiagnosticsEventMemory> recentEvents();

    // The plain-text bug report (BugReport.h) of `library`, holding every event submitted before
    // the call.
    QString buildBugReport(Library &library, bool includeExtraDetails);

    // The scrubbed details with every non-empty extra value written over them.
    static QMap<QString, QString> mergedDetails(const QMap<QString, QString> &scrubbed,
                                                const QMap<QString, QString> &extra);

    // <application data>/diagnostics.ndjson; the folder is created when missing.
    static QString logPath();

    // Waits until everything submitted so far has been stored. Tests only: the GUI never waits.
    void flush();

    DiagnosticsManager(const DiagnosticsManager &) = delete;
    DiagnosticsManager &operator=(const DiagnosticsManager &) = delete;

private:
    DiagnosticsManager();
    ~DiagnosticsManager();

    void submit(std::function<void()> work);
    void runAndWait(const std::function<void()> &work);
    // On the worker thread.
    void store(DiagnosticsEventMemory event);
    void appendToFile(const DiagnosticsEventPersisted &event);

    const QString m_sessionID;
    QList<DiagnosticsEventMemory> m_recentEvents; // touched only on the worker thread
    QThreadPool m_queue; // last, so it drains before the members its work uses go away
};

// The file routines the diagnostics log and the error log share: both are owner-only files that
// grow by appends and are cut back to their tail by an atomic rewrite.
namespace DiagnosticsLogFile {

// <application data>/name, creating the folder when missing.
QString pathInAppData(const QString &name);
// Appends with one write; a new file is created 0600, and the mode is set back to 0600 after.
bool append(const QString &path, const QByteArray &bytes);
// Replaces the file atomically and leaves it 0600; a failure keeps the old file.
void replace(const QString &path, const QByteArray &bytes);
// The whole file, or nothing when it cannot be opened.
std::optional<QByteArray> read(const QString &path);
// Whether the file exists and holds more than limit bytes.
bool isLargerThan(const QString &path, qint64 limit);

} // namespace DiagnosticsLogFile
