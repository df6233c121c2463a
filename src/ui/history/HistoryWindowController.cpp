/*
 * Keeps the history window in a slot and decides, for each request, whether to front it or build a
 * new one. Every new window gets its own presenter, whose signals come back here to close the
 * window and to record its size, which look() uses for the next one.
 */
#include "ui/history/HistoryWindowController.h"

#include "core/base/DiagnosticsManager.h"
#include "ui/history/HistoryAndReportsPresenter.h"
#include "ui/history/HistoryAndReportsView.h"
#include "ui/shell/WindowNavigator.h"

namespace {

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

// Never deleted, so its destructor does not run at exit, when the application object may already
// be gone.
HistoryWindowController &HistoryWindowController::shared()
{
    static auto *instance = new HistoryWindowController;
    return *instance;
}

// The remembered size is raised to the minimum in each direction: 500 x 700 becomes 600 x 700.
WindowLook HistoryWindowController::look() const
{
    const QSize least(600, 400);
    return {.title = QStringLiteral("history & reports"),
            .contentSize = m_size.value_or(QSize(750, 480)).expandedTo(least),
            .minimumSize = least};
}

void HistoryWindowController::showWindow(HistoryTab tab, const QString &timelinePath, bool fromDemo)
{
    if (!m_windows)
        return;
    const bool hasFile = !timelinePath.isEmpty();
    QMap<QString, QString> extra;
    if (hasFile)
        extra.insert(QStringLiteral("source_report_file"), timelinePath);
    m_windows->diagnostics.log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
                               QStringLiteral("history window requested"),
                               {{QStringLiteral("tab"), historyTabText(tab)},
                                {QStringLiteral("has_source_report_file"), yesNo(hasFile)},
                                {QStringLiteral("from_demo"), yesNo(fromDemo)}},
                               extra);
    if (m_slot.isOnScreen()) {
        if (!hasFile) {
            m_slot.front();
            return;
        }
        // look() is called after this, so a size reported during the close already counts for the
        // new window.
        m_slot.close();
    }
    auto *presenter = new HistoryAndReportsPresenter(tab, timelinePath, fromDemo, m_windows->library, m_windows->settings,
                                                     m_windows->diagnostics);
    QObject::connect(&m_windows->navigator, &WindowNavigator::historyTabRequested, presenter,
                     &HistoryAndReportsPresenter::switchToHistoryTab);
    QObject::connect(presenter, &HistoryAndReportsPresenter::windowCloseRequested, presenter, [this] { closeWindow(); });
    QObject::connect(presenter, &HistoryAndReportsPresenter::windowSizeLeft, presenter,
                     [this](QSize size) { rememberSize(size); });
    m_slot.install(new HistoryAndReportsView(presenter, HistoryAndReportsView::tabBuilder(*m_windows)), look());
}

// Without services only the log entry is left out; the slot is closed either way.
void HistoryWindowController::closeWindow()
{
    if (m_windows) {
        m_windows->diagnostics.log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
                                   QStringLiteral("history window closed"));
    }
    m_slot.close();
}
