#include "app/Application.h"

#include "app/AfterFirstPaint.h"
#include "app/AuxiliaryWindows.h"
#include "app/BuildStamp.h"
#include "app/DebugKeyFilter.h"
#include "app/DownloadActivity.h"
#include "app/LaunchMessage.h"
#include "app/LaunchTasks.h"
#include "app/MenuCommands.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "app/URLHandOver.h"
#include "app/WindowIconFilter.h"
#include "app/WorkerGrace.h"
#include "core/base/AtomicFile.h"
#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/WorkPool.h"
#include "core/download/InFlightDownloads.h"
#include "core/download/QueueManager.h"
#include "core/history/ProxyQueueManager.h"
#include "core/libraryfolder/LibraryMove.h"
#include "core/media/BackupManager.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/LibraryMigrations.h"
#include "core/records/OriginalSourceStore.h"
#include "core/report/MakerPage.h"
#include "core/tools/AppUpdateManager.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "platform/PlatformNotices.h"
#include "platform/PlatformResources.h"
#include "ui/adoption/BatchAdoptView.h"
#include "ui/help/HelpWindowController.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/main/QueueManagerBackend.h"
#include "ui/report/HTMLDemoPictures.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/settings/SettingsWindowController.h"
#include "ui/shell/DeferredIconStyle.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/shell/WindowServices.h"
#include "ui/shell/WindowSlot.h"
#include "ui/widgets/EnterClicksButtons.h"
#include "ui/widgets/WindowSurface.h"

#include <QStyleFactory>
#include <QThreadPool>

#include <limits>

namespace {

void countLaunch(Defaults &defaults)
{
    const qint64 launches = defaults.appLaunchCount();
    if (launches < std::numeric_limits<qint64>::max())
        defaults.setAppLaunchCount(launches + 1);
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Corvantis"));
    setApplicationName(QStringLiteral("Corvantis"));
    setApplicationVersion(QStringLiteral(CORVANTIS_VERSION));
    setDesktopFileName(QStringLiteral("corvantis"));
    initPlatformResources();
    // The style the user's platform or -style chose, wrapped.
    setStyle(new DeferredIconStyle(QStyleFactory::create(style()->name())));
    DesktopNotices::install(std::make_unique<PlatformNotices>());
}

Application::~Application()
{
    handWindowServices(false);
    m_mainWindow.reset();
    m_toolInstallFlow.reset();
    if (m_toolLocator)
        ToolLocator::installForProcess(nullptr);
    // The installed notices own Qt objects that must go before the application object.
    DesktopNotices::install(nullptr);
    // The services the QObject tree would delete after the members go now, in the tree's order
    // (the watcher before the library it reads), so the settings they hold outlive them all; the
    // settings then write what is still on its way to the disk.
    m_libraryWatcher.reset();
    delete m_library;
    delete m_queue;
    delete m_downloadActivity;
}

int Application::start(const std::function<void()> &beforeFirstWindow)
{
    m_settings = std::make_unique<Defaults>();
    AppUpdateManager::shared().useSettings(*m_settings);
    m_diagnostics = &DiagnosticsManager::shared();
    logAppEvent(QStringLiteral("app launched"));

    // The desktop file starts "corvantis %u": the first argument is an address, if any.
    const QString address = arguments().value(1);
    m_instance = new SingleInstance(SingleInstance::defaultSocketPath(), this);
    switch (m_instance->claim(address)) {
    case SingleInstance::Claim::Primary:
        break;
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::Unavailable:
        // Another copy is running on this user's library; a second one would write beside it.
        return 1;
    }
    connect(m_instance, &SingleInstance::messageReceived, this, &Application::receiveFromOtherCopy);
    // The main window's first label will want the bus; a copy that handed over makes no window.
    m_sessionBus.emplace();

    startUp(beforeFirstWindow);
    if (!address.isEmpty())
        handleIncomingURL(address);
    const int code = exec();
    // From here a later launch starts a copy of its own rather than handing over to this one.
    delete m_instance;
    m_instance = nullptr;
    // The settings are written by now, so a worker still busy after the grace period ends here.
    WorkerGrace::waitOrEnd(code, kWorkerGraceMs,
                           [this] { logAppEvent(QStringLiteral("app ended with workers still running")); });
    return code;
}

void Application::startUp(const std::function<void()> &beforeFirstWindow)
{
    // How the windows open one another, from the first key press on.
    m_navigator = std::make_unique<WindowNavigator>(AuxiliaryWindows::openers());
    // Desktop notifications need no permission here, and windows are never tabbed.
    installEventFilter(new DebugKeyFilter(*m_navigator, this));
    installEventFilter(new EnterClicksButtons(this));
    // The library comes first: the migrations and backups below already work on it.
    m_library = new Library(*m_settings, this);
    // A library move that a kill cut short is finished or undone before anything reads the library.
    const std::optional<QString> moveResumed = LibraryMove::resumeInterrupted(*m_library);
    // What an edit killed mid-write left beside the records (a hidden copy as large as the log).
    for (const QString &record : {m_library->logPath(), CSVLogger::masterLogPath(),
                                  OriginalSourceStore::filePathIn(m_library->folder())})
        AtomicFile::removeLeftovers(record);
    LibraryMigrations::runAll(*m_library);
    // Rescans on every change of the log from now on; the history window starts the folder watch.
    m_libraryWatcher = std::make_unique<LibraryWatcher>(*m_library);
    m_queue = new QueueManager(*m_library, this);
    // Downloads a kill cut short in the last run come back as failed, to be retried.
    m_queue->keepInFlightRecord(InFlightDownloads::filePath());
    m_downloadActivity = new DownloadActivity(*m_queue, this);
    handWindowServices(true);
    SettingsWindowController::shared().useServices(
        {[library = m_library, settings = m_settings.get()](const QStringList &files, QWidget *over) {
             auto *sheet = new BatchAdoptView(files, {}, AdoptionServices{*library, *settings}, over);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->setOnDismiss([sheet] { sheet->dismiss(); });
             sheet->open();
         },
         m_downloadActivity->probe()});
    connect(this, &QCoreApplication::aboutToQuit, this, &Application::shutDown);
    quitOnTerminationSignals(*this);

    m_toolLocator = std::make_unique<ToolLocator>();
    ToolLocator::installForProcess(m_toolLocator.get());
    m_toolInstallFlow = std::make_unique<ToolInstallFlow>(*m_toolLocator, *m_settings,
                                                          [library = m_library] { return library->folder(); });
    HelpWindowController::shared().useServices(
        {m_toolLocator.get(), [library = m_library] { return library->folder(); }, buildTimestamp()});
    ProjectAnalysis::ReportEnv reportEnv;
    reportEnv.buildStamp = buildTimestamp();
    reportEnv.makerAddress = ProjectAnalysis::makerPage().toString();
    reportEnv.demoPicture = &HTMLDemoPictures::jpeg;
    ProjectAnalysisPresenter::setStandardEnvironment(reportEnv);
    if (beforeFirstWindow)
        beforeFirstWindow();
    m_mainWindow = std::make_unique<MainWindow>(
        new MainWindowPresenter(new QueueManagerBackend(m_queue), m_toolInstallFlow.get(), *m_library, *m_settings),
        *m_navigator);
    MenuCommands::connect(*m_mainWindow, *m_settings, *m_navigator);
    m_mainWindow->show();
    // The main window does not open through a window slot: its first picture's memory is backed
    // here, in one call, as theirs is.
    WindowSurface::prepare(m_mainWindow.get());
    if (moveResumed) {
        logAppEvent(QStringLiteral("library move resumed after a kill"));
        LaunchMessage::show(*m_mainWindow, QStringLiteral("library move"), *moveResumed);
    }
    AfterFirstPaint::run(*m_mainWindow, [this] { startAfterFirstPaint(); });
}

void Application::startAfterFirstPaint()
{
    // Found after a search of the icon theme, which the first picture does not wait for.
    installEventFilter(new WindowIconFilter(applicationIcon(), this));
    countLaunch(*m_settings);
    // The history is read off the GUI thread; a press of download waits for it, and whatever
    // needs the entries sooner starts the read itself.
    m_library->whenEntriesReady();
    // So is the original-source store, which starts reading as it is made: the windows that show
    // sources find it loaded rather than waiting for it at their first look-up.
    m_library->originalSources();
    // The launch backup copies the whole log, on a worker, before the launch tasks that may change
    // the log begin.
    WorkPool::start([library = m_library] {
        BackupManager::backupOnLaunch(*library);
        QMetaObject::invokeMethod(library, [library] { LaunchTasks::start(*library); }, Qt::QueuedConnection);
    });
}

void Application::shutDown()
{
    logAppEvent(QStringLiteral("app will terminate"));
    ProxyQueueManager::terminateAll();
    BackupManager::backupOnLaunch(*m_library);
    m_settings->sync();
}

void Application::logAppEvent(const QString &message) const
{
    m_diagnostics->log(DiagnosticsLevel::Info, DiagnosticsCategory::App, message);
}

void Application::handWindowServices(bool hand)
{
    std::optional<WindowServices> services;
    if (hand)
        services.emplace(WindowServices{*m_library, *m_libraryWatcher, *m_settings, *m_diagnostics, *m_navigator});
    AuxiliaryWindows::handServices(services);
}

void Application::receiveFromOtherCopy(const QString &message)
{
    // Another copy was started: this one comes forward, and takes the address it was given.
    if (parseIncomingURL(message).outcome == IncomingURLOutcome::Ignored)
        frontWindow(m_mainWindow.get());
    else
        handleIncomingURL(message);
}
