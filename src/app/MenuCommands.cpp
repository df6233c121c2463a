/*
 * Connects the main window's signals to their actions: the settings and help requests go to the
 * navigator, quitting to the application, the rest to the functions below. Call connect() once per
 * window, since a second call would double the connections and run commands twice. The update
 * check's configuration alert comes back separately, through a signal of the shared update
 * manager.
 */
#include "app/MenuCommands.h"

#include "app/BuildStamp.h"
#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/tools/AppUpdateManager.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/widgets/UpdateAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <functional>

namespace MenuCommands {

namespace {

// Shows a box without waiting for it, or fronts the one already open.
void showBox(QPointer<QMessageBox> &slot, const std::function<QMessageBox *()> &build)
{
    // The slot turns null by itself when a closed box is deleted, so the next call builds a new
    // one. While a box is still there, build() is not called.
    if (!slot) {
        slot = build();
        slot->setAttribute(Qt::WA_DeleteOnClose);
        // Set before show(), because a change of modality does not take effect on a window already
        // visible.
        slot->setWindowModality(Qt::NonModal);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
}

} // namespace

void connect(MainWindow &window, Defaults &settings, WindowNavigator &navigator)
{
    QObject::connect(&window, &MainWindow::settingsRequested, &navigator, &WindowNavigator::showSettings);
    QObject::connect(&window, &MainWindow::quitRequested, &window, [] { QApplication::quit(); });
    QObject::connect(&window, &MainWindow::checkForUpdatesRequested, &window, [] { checkForUpdates(); });
    // Whoever asked for the check (this menu, the update reminder, the settings), the answer
    // of an unconfigured build is shown over the window the user is in.
    QObject::connect(&AppUpdateManager::shared(), &AppUpdateManager::configurationAlertRequested, &window,
                     [](const UpdateConfigurationAlert &alert) {
                         UpdateAlert::show(alert, QApplication::activeWindow());
                     });
    // The lambda keeps a pointer to the settings, not a copy, so they must outlive the window.
    QObject::connect(&window, &MainWindow::takeTourRequested, &window,
                     [settings = &settings] { takeTheTour(*settings); });
    QObject::connect(&window, &MainWindow::helpRequested, &navigator, [&navigator] { navigator.showHelp(); });
    QObject::connect(&window, &MainWindow::aboutRequested, &window, [&window] { showAbout(&window); });
}

void takeTheTour(Defaults &defaults)
{
    // The steps and the hint are reset before the post, so that whoever reloads on it reads the
    // new values.
    defaults.setOnboardingStep(0);
    defaults.setOnboardingMainStep(0);
    defaults.setOnboardingReportStep(0);
    defaults.setTourSkipHintVisible(false);
    AppBus::shared().postDownloadComplete();
}

void showAbout(QWidget *parent)
{
    // Static, so that all calls share one box; `parent` matters only to the call that builds it.
    static QPointer<QMessageBox> box;
    showBox(box, [parent] {
        auto *about = new QMessageBox(parent);
        about->setWindowTitle(QStringLiteral("About Corvantis"));
        about->setTextFormat(Qt::RichText);
        // The box reads its text as markup, so the stamp is escaped: a "<" in it would otherwise
        // start a tag.
        about->setText(QStringLiteral("<b>Corvantis</b><br>build ") + buildTimestamp().toHtmlEscaped());
        const QString credits = QStringLiteral(
            "Downloads run on yt-dlp and FFmpeg, free software by their own authors.");
        about->setInformativeText(
            QStringLiteral("<span style=\"font-size: small; color: %1\">%2</span>")
                .arg(about->palette().color(QPalette::PlaceholderText).name(), credits));
        about->setStandardButtons(QMessageBox::Ok);
        return about;
    });
}

void checkForUpdates()
{
    AppUpdateManager::shared().checkForUpdates();
}

} // namespace MenuCommands
