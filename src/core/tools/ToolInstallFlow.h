#pragma once

#include "core/base/ReadyLatch.h"
#include "core/tools/InstallPhase.h"
#include "core/tools/StepOutcome.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Defaults;
class ToolLocator;

// The install/update flow of the two external tools and the observable state it leaves for the
// windows: whether it runs, its phase, its progress log and whether its result is still shown.
// It installs what the locator finds missing into the tool folder, updates what is there, pins
// what it places, and makes sure the library folder exists.
//
// GUI thread only: its state is read and written there, and the flow hops off it only while it
// awaits a transfer, a child process or a pause. The application object creates one for the
// main window (and hands it to the window's presenter and its setup sheet); another window that runs
// the flow on its own creates its own. The locator it is given must outlive it.
class ToolInstallFlow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolInstallFlow)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY isInstallingChanged)
    Q_PROPERTY(InstallPhase installPhase READ installPhase WRITE setInstallPhase NOTIFY installPhaseChanged)
    Q_PROPERTY(QString installStatus READ installStatus NOTIFY installStatusChanged)
    Q_PROPERTY(QStringList updateLog READ updateLog NOTIFY updateLogChanged)
    Q_PROPERTY(bool showUpdateResult READ showUpdateResult NOTIFY showUpdateResultChanged)

public:
    // The library folder is asked for each time a flow starts, so a flow uses the library that
    // is current when it begins.
    using LibraryFolder = std::function<QString()>;

    // The settings keep the versions the flow learns; they must outlive the flow and its workers.
    ToolInstallFlow(const ToolLocator &locator, Defaults &settings, LibraryFolder libraryFolder,
                    QObject *parent = nullptr);
    ~ToolInstallFlow() override;

    const ToolLocator &locator() const { return m_locator; }
    Defaults &settings() const { return m_settings; }

    bool isInstalling() const { return m_isInstalling; }
    InstallPhase installPhase() const { return m_installPhase; }
    // The setup sheet marks the phase done itself when it finds the tools already installed.
    void setInstallPhase(InstallPhase phase);
    QString installStatus() const { return m_installStatus; }
    QStringList updateLog() const { return m_updateLog; }
    bool showUpdateResult() const { return m_showUpdateResult; }
    // How long a finished flow's result stays shown (8 s); tests shorten it.
    void setResultDuration(int milliseconds) { m_resultMs = milliseconds; }

    // Installs what is missing and updates what is there, narrating every step in updateLog.
    // Never fails; the future, the caller's own, finishes when the flow has ended. A call while
    // this instance runs the flow waits for the running flow; only one flow of the whole
    // application runs at a time.
    QFuture<void> installOrUpdate();

Q_SIGNALS:
    void isInstallingChanged(bool installing);
    void installPhaseChanged(InstallPhase phase);
    void installStatusChanged(const QString &status);
    void updateLogChanged(const QStringList &log);
    void showUpdateResultChanged(bool shown);

private:
    // ToolInstallFlow.cpp
    void log(const QString &line);
    void finishUpdate();
    void setInstalling(bool installing);
    void setShowUpdateResult(bool shown);
    void clearLog();
    QFuture<void> pause(int milliseconds);
    QFuture<QString> probeAndCacheVersion(const QString &tool, const QString &path = {});
    static bool acquireFlowLock();
    static void releaseFlowLock();

    // The flow and the installs. The flow's end is told through finishUpdate(), which every way it
    // ends goes through.
    void runFlow();
    QFuture<bool> engineStage();
    QFuture<bool> engineInstallStage();
    QFuture<void> ffmpegStage();
    QFuture<void> ffmpegInstallStage();
    QFuture<StepOutcome> installYtdlp();
    QFuture<StepOutcome> installFFmpeg();
    QFuture<StepOutcome> fetchVerifiedEngine(const QString &destination);

    // The updates and release checks.
    QFuture<StepOutcome> updateYtdlp();
    QFuture<StepOutcome> updateFFmpeg();
    QFuture<QString> checkLatestYtdlpVersion();
    QFuture<QString> checkLatestFFmpegVersion();
    QFuture<StepOutcome> replaceEngine(const QString &current, const QString &latest);
    QFuture<StepOutcome> compareDownloadedEngine(const QString &current);

    const ToolLocator &m_locator;
    Defaults &m_settings;
    LibraryFolder m_libraryFolder;
    bool m_isInstalling = false;
    InstallPhase m_installPhase = InstallPhase::Idle;
    QString m_installStatus;
    QStringList m_updateLog;
    bool m_showUpdateResult = false;
    int m_resultMs = 8000;
    bool m_holdsFlowLock = false;
    // Each caller of installOrUpdate() gets a future of its own that the flow's end finishes.
    ReadyLatch m_flowEnded;
};
