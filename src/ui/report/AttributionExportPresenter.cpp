/*
 * Turns the chosen history rows, a format and a citation style into credits text, and copies it or
 * saves it. The text is never stored: showing, copying and saving each build it through preview()
 * from the current choices and clock. A save goes from the file dialog to the work pool and back
 * to the application's thread, where the outcome becomes a signal and, on failure, a log entry.
 * The presenter may be gone by then, so each of those steps checks for it.
 */
#include "ui/report/AttributionExportPresenter.h"

#include "core/base/AtomicFile.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/WorkPool.h"
#include "ui/widgets/FileDialogs.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

AttributionExportPresenter::AttributionExportPresenter(QList<HistoryEntry> entries, DiagnosticsManager &diagnostics,
                                                       Services services, QObject *parent)
    : QObject(parent)
    , m_entries(std::move(entries))
    , m_diagnostics(diagnostics)
    , m_services(std::move(services))
{
}

void AttributionExportPresenter::setFormat(CreditsText::CreditFormat format)
{
    if (format == m_format)
        return;
    m_format = format;
    Q_EMIT choicesChanged();
}

void AttributionExportPresenter::setCitStyle(CreditsText::CitStyle style)
{
    if (style == m_citStyle)
        return;
    m_citStyle = style;
    Q_EMIT choicesChanged();
}

QString AttributionExportPresenter::countText() const
{
    const qsizetype n = m_entries.size();
    // Only 1 takes the singular, so none reads "0 sources selected".
    return QStringLiteral("%1 source%2 selected").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

QString AttributionExportPresenter::preview() const
{
    return CreditsText::preview(m_entries, m_format, m_citStyle, m_services.lookup, m_services.clock());
}

QString AttributionExportPresenter::copyButtonText() const
{
    return m_copied ? QStringLiteral("copied!") : QStringLiteral("copy to clipboard");
}

QString AttributionExportPresenter::proposedFileName() const
{
    // The C locale keeps plain digits whatever the user's language: 5 March 2026 at 14:07 gives
    // "credits-2026-03-05-1407.txt".
    return QStringLiteral("credits-") + QLocale::c().toString(m_services.clock(), QStringLiteral("yyyy-MM-dd-HHmm"))
           + QStringLiteral(".txt");
}

void AttributionExportPresenter::copyToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(preview());
    // The timer below is bound to this object, so it is dropped if the sheet closes before it
    // fires.
    setCopied(true);
    // Each copy clears the confirmation on its own time, so a second copy within the delay is
    // cleared by the first one's timer.
    QTimer::singleShot(m_services.copiedMs, this, [this] { setCopied(false); });
}

void AttributionExportPresenter::saveToFile()
{
    const FileDialogs::SaveRequest request{proposedFileName(), QString(),
                                           FileDialogs::nameFilter(QStringLiteral("plain text"), {QStringLiteral("txt")}),
                                           QStringLiteral("save credits")};
    // The dialog's answer and the write both arrive later, and the sheet may have closed in
    // between. A guarded pointer turns null then, where a plain one would dangle.
    QPointer<AttributionExportPresenter> self(this);
    FileDialogs::chooseSaveFile(m_dialogParent, request, [self](const QString &path) {
        if (!self)
            return;
        // The text as the sheet shows it when the user confirms.
        WorkPool::run([text = self->preview(), path] {
            // Runs on a pool thread with its own copies of the text and path, so it never touches
            // the presenter.
            QString error;
            if (AtomicFile::write(path, text.toUtf8(), std::nullopt, &error))
                return QString();
            // An empty string means success to the next step, so a failure without a reason must
            // be given some text.
            return error.isEmpty() ? QStringLiteral("unknown error") : error;
        }).then(QCoreApplication::instance(), [self, path, diagnostics = &self->m_diagnostics](const QString &error) {
            // Bound to the application, not the presenter, so a failed write is logged even after
            // the sheet has closed. The diagnostics manager is held by plain pointer and must
            // outlive the write.
            if (error.isEmpty()) {
                if (self)
                    Q_EMIT self->saved(path);
                return;
            }
            diagnostics->log(DiagnosticsLevel::Warning, DiagnosticsCategory::Report,
                             QStringLiteral("credits file not written"), {{QStringLiteral("reason"), error}},
                             {{QStringLiteral("path"), path}});
            if (self) {
                Q_EMIT self->warningRaised(
                    QStringLiteral("the credits were not saved"),
                    QStringLiteral("“%1” could not be written: %2").arg(QFileInfo(path).fileName(), error));
            }
        });
    });
}

void AttributionExportPresenter::setCopied(bool copied)
{
    // A second copy while "copied!" still shows emits nothing, as the state does not change.
    if (copied == m_copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged(copied);
}

void AttributionExportPresenter::setDialogParent(QWidget *parent)
{
    m_dialogParent = parent;
}
