#pragma once

#include <QObject>
#include <QString>

class Defaults;
class Library;
class DiagnosticsManager;

// The Diagnostics tab's state and actions: the bug report copied or saved, whether it carries the
// unscrubbed details, clearing the diagnostics and error logs, and resetting the adoption window's
// consent to look titles up. The report reads the whole download log to count its rows, so it is
// built on a worker thread and copied or saved when it is ready. GUI thread; owned by its view.
class DiagnosticsPanePresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiagnosticsPanePresenter)

public:
    DiagnosticsPanePresenter(Library &library, Defaults &defaults, DiagnosticsManager &diagnostics,
                             QObject *parent = nullptr);

    static constexpr const char *proposedFileName = "Corvantis-bug-report.txt";

    bool includeExtraDetails() const;
    void setIncludeExtraDetails(bool on);
    // The confirmation line of the last action; empty at first.
    QString copyStatus() const { return m_copyStatus; }

    // Builds the report with the flag as it stands now and puts it on the clipboard.
    void copyReport();
    // Builds the report and writes it, atomically, to the path; the line changes only when the
    // write succeeded.
    void saveBugReport(const QString &path);
    // Empties the diagnostics log and deletes the error log; "diagnostics cleared" only when both
    // are gone.
    void clearLogs();
    // Removes the two consent settings, so the question is asked again.
    void resetLookupConsent();

Q_SIGNALS:
    void changed();
    // A copy or save has finished (whatever its outcome).
    void reportHandled();

private:
    void setCopyStatus(const QString &status);

    Library &m_library;
    Defaults &m_defaults;
    DiagnosticsManager &m_diagnostics;
    QString m_copyStatus;
};
