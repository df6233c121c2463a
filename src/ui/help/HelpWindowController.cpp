#include "ui/help/HelpWindowController.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "ui/help/HelpView.h"

HelpWindowController &HelpWindowController::shared()
{
    static auto *instance = new HelpWindowController;
    return *instance;
}

WindowLook HelpWindowController::look()
{
    return {QStringLiteral("Corvantis Help"), QSize(440, 560), QSize(), true, false, true};
}

void HelpWindowController::showWindow(const std::optional<QString> &anchor)
{
    QMap<QString, QString> details;
    if (anchor)
        details.insert(QStringLiteral("anchor"), *anchor);
    DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
                                     QStringLiteral("help window requested"), details, details);

    Defaults &defaults = Defaults::shared();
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
    m_slot.install(new HelpView(new HelpPagePresenter(m_services)), look());
}
