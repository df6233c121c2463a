#include "HistoryWindowController.h"

#include "HistoryListModel.h"
#include "HistoryTabModel.h"
#include "HistoryTabView.h"
#include "media/LibraryWatcher.h"
#include "base/Defaults.h"
#include "base/DiagnosticsManager.h"
#include "records/Library.h"
#include "report/ProjectAnalysisModel.h"
#include "report/ProjectAnalysisScreen.h"
#include "support/DemoProject.h"


namespace {

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

QWidget *buildHistoryView(HistoryTab tab, const QString &timelinePath, bool fromDemo)
{
    if (tab == HistoryTab::SourceReport)
        return new ProjectAnalysisScreen(new ProjectAnalysisModel(fromDemo, Defaults::shared()), timelinePath);
    // The guided tour's first steps show the demo project's rows, as the demo itself does.
    const qint64 step = Defaults::shared().onboardingStep();
    std::optional<QList<HistoryEntry>> demo;
    if (fromDemo || step == 1 || step == 2)
        demo = DemoProject::historyEntries();
    return new HistoryTabView(
        new HistoryTabModel(Library::current(), LibraryWatcher::shared(), new HistoryListModel(Library::current(), demo)));
}

} // namespace

HistoryWindowController &HistoryWindowController::shared()
{
    static auto *instance = new HistoryWindowController;
    return *instance;
}

WindowLook HistoryWindowController::look()
{
    return {QStringLiteral("history & reports"), QSize(750, 480), QSize(600, 400), true, false};
}

void HistoryWindowController::showWindow(HistoryTab tab, const QString &timelinePath, bool fromDemo)
{
    const bool hasFile = !timelinePath.isEmpty();
    QMap<QString, QString> extra;
    if (hasFile)
        extra.insert(QStringLiteral("source_report_file"), timelinePath);
    DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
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
        m_slot.close();
    }
    m_slot.install(buildHistoryView(tab, timelinePath, fromDemo), look());
}

void HistoryWindowController::closeWindow()
{
    DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Window,
                                     QStringLiteral("history window closed"));
    m_slot.close();
}
