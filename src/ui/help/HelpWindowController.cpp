#include "HelpWindowController.h"

#include "base/Defaults.h"
#include "base/DiagnosticsManager.h"
#include "shell/PlaceholderWindow.h"

namespace {

// The help view consumes the hand-over keys as it is built, whichever request built it; the
// stand-in does the same so that a stale flag cannot force a rebuild on every later request.
QWidget *buildHelpView()
{
    Defaults &defaults = Defaults::shared();
    const QString anchor = defaults.helpScrollAnchor();
    const bool fromError = defaults.helpOpenedFromError();
    defaults.remove(Defaults::Key::HelpOpenedFromError);
    defaults.remove(Defaults::Key::HelpScrollAnchor);
    QString note;
    if (!anchor.isEmpty())
        note = QStringLiteral("section: ") + anchor;
    else if (fromError)
        note = QStringLiteral("section: updating the download engine");
    return new PlaceholderWindow(note);
}

} // namespace

HelpWindowController &HelpWindowController::shared()
{
    static auto *instance = new HelpWindowController;
    return *instance;
}

WindowLook HelpWindowController::look()
{
    return {QStringLiteral("Corvantis Help"), QSize(440, 560), QSize(), true, false};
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
    m_slot.install(buildHelpView(), look());
}
