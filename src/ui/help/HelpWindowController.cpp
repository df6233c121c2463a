/*
 * Turns a request for help into a window: an anchor is stored in the settings first, then the open
 * window is fronted or a new view and presenter are installed. Without window services a request
 * ends before anything is logged or stored.
 */
#include "ui/help/HelpWindowController.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "ui/help/HelpView.h"

HelpWindowController &HelpWindowController::shared()
{
    // Never deleted, so static destruction cannot tear down a window after the application object
    // is gone.
    static auto *instance = new HelpWindowController;
    return *instance;
}

WindowLook HelpWindowController::look()
{
    return {.title = QStringLiteral("Corvantis Help"), .contentSize = QSize(440, 560), .closesOnEscape = true};
}

void HelpWindowController::showWindow(const std::optional<QString> &anchor)
{
    if (!m_windows)
        return;
    QMap<QString, QString> details;
    if (anchor)
        details.insert(QStringLiteral("anchor"), *anchor);
    m_windows->diagnostics.log(DiagnosticsLevel::Info, DiagnosticsCategory::Window, QStringLiteral("help window requested"),
                              details, details);

    Defaults &defaults = m_windows->settings;
    bool rebuild = defaults.helpOpenedFromError();
    if (anchor) {
        defaults.setHelpScrollAnchor(*anchor);
        rebuild = true;
    }
    if (m_slot.isOnScreen()) {
        if (!rebuild) {
            m_slot.front();
            return;
        }
        m_slot.close();
    }
    HelpPageServices services = m_services;
    // Set on a copy, so m_services stays as useServices() left it.
    services.navigator = &m_windows->navigator;
    m_slot.install(new HelpView(new HelpPagePresenter(m_windows->library, defaults, services)), look());
}
