/*
 * Runs the slow report work away from the GUI thread and brings the outcome back as a status line
 * and signals. Copying and saving share one path: the flag is read on the calling thread, a worker
 * builds the report, and a continuation on the application object's thread updates the presenter
 * if it still exists. A change to the details setting or the status line ends in changed(), on
 * which a view rereads both.
 */
#include "ui/settings/DiagnosticsPanePresenter.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/ErrorLogger.h"
#include "core/base/WorkPool.h"
#include "core/records/Library.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFuture>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

bool writeReport(const QString &path, const QString &report)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A short write
    // skips the commit, so a file already at the path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = report.toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

DiagnosticsPanePresenter::DiagnosticsPanePresenter(Library &library, Defaults &defaults, DiagnosticsManager &diagnostics,
                                                   QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_defaults(defaults)
    , m_diagnostics(diagnostics)
{
    connect(&defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::DiagnosticsIncludeExtraDetails)
            Q_EMIT changed();
    });
}

bool DiagnosticsPanePresenter::includeExtraDetails() const
{
    return m_defaults.diagnosticsIncludeExtraDetails();
}

void DiagnosticsPanePresenter::setIncludeExtraDetails(bool on)
{
    if (on != includeExtraDetails())
        m_defaults.setDiagnosticsIncludeExtraDetails(on);
}

void DiagnosticsPanePresenter::copyReport()
{
    // The worker holds plain pointers to the diagnostics and the library, not to the presenter, so
    // both must outlive the task even when the pane is closed meanwhile.
    WorkPool::run([extra = includeExtraDetails(), diagnostics = &m_diagnostics, library = &m_library] {
        return diagnostics->buildBugReport(*library, extra);
    })
        .then(QCoreApplication::instance(), [self = QPointer<DiagnosticsPanePresenter>(this)](const QString &report) {
            // The presenter may have been destroyed while the report was built; the clipboard is
            // then left untouched.
            if (!self)
                return;
            if (QClipboard *clipboard = QGuiApplication::clipboard()) {
                clipboard->clear();
                clipboard->setText(report);
            }
            self->setCopyStatus(QStringLiteral("bug report copied"));
            Q_EMIT self->reportHandled();
        });
}

void DiagnosticsPanePresenter::saveBugReport(const QString &path)
{
    if (path.isEmpty())
        return;
    // The flag is read once the file is chosen, as the user sees it then.
    WorkPool::run([extra = includeExtraDetails(), path, diagnostics = &m_diagnostics, library = &m_library] {
        // The file is written on the worker too, so it is still saved if the presenter goes away;
        // only the status and signal are dropped.
        return writeReport(path, diagnostics->buildBugReport(*library, extra));
    }).then(QCoreApplication::instance(), [self = QPointer<DiagnosticsPanePresenter>(this)](bool written) {
        if (!self)
            return;
        if (written)
            self->setCopyStatus(QStringLiteral("bug report saved"));
        // Sent after a failed write as well, when the status line keeps its earlier text.
        Q_EMIT self->reportHandled();
    });
}

void DiagnosticsPanePresenter::clearLogs()
{
    // Both run, whatever the first one gives.
    const bool diagnosticsGone = m_diagnostics.clear();
    const bool errorsGone = ErrorLogger::clear();
    // If either log could not be cleared, the line stays as the last action left it.
    if (diagnosticsGone && errorsGone)
        setCopyStatus(QStringLiteral("diagnostics cleared"));
}

void DiagnosticsPanePresenter::resetLookupConsent()
{
    // Neither key passes the constructor's filter, so this emits no changed() and leaves the
    // status line alone.
    m_defaults.remove(Defaults::Key::AutoYouTubeLookupEnabled);
    m_defaults.remove(Defaults::Key::AutoYouTubeLookupAsked);
}

void DiagnosticsPanePresenter::setCopyStatus(const QString &status)
{
    m_copyStatus = status;
    Q_EMIT changed();
}
