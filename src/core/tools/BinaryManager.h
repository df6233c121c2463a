#pragma once

#include "InstallPhase.h"
#include "StepOutcome.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where a media processor lies.
enum class FFmpegSourceKind {
    Managed,  // the application's own copy in the tool folder
    System,   // the system's FFmpeg (/usr/bin, /usr/local): preferred, never pinned or updated
    External, // any other path
    NotFound, // no path
};

// The two external programs Corvantis runs: the download engine yt-dlp and the media processor
// FFmpeg. An instance is the observable state of the install/update flow and belongs to the
// window that shows it (GUI thread only); the static members find, probe and verify the tools
// from any thread.
//
// Implementation files: BinaryManager.cpp (state and progress log), BinaryManagerLocations.cpp,
// BinaryManagerVersions.cpp, BinaryManagerPins.cpp, BinaryManagerInstall.cpp,
// BinaryManagerUpdate.cpp, BinaryManagerEncoders.cpp.
class BinaryManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY isInstallingChanged)
    Q_PROPERTY(InstallPhase installPhase READ installPhase WRITE setInstallPhase NOTIFY installPhaseChanged)
    Q_PROPERTY(QString installStatus READ installStatus NOTIFY installStatusChanged)
    Q_PROPERTY(QStringList updateLog READ updateLog NOTIFY updateLogChanged)
    Q_PROPERTY(bool showUpdateResult READ showUpdateResult NOTIFY showUpdateResultChanged)

public:
    explicit BinaryManager(QObject *parent = nullptr);
    ~BinaryManager() override;

    bool isInstalling() const { return m_isInstalling; }
    InstallPhase installPhase() const { return m_installPhase; }
    // The setup sheet marks the phase done itself when it finds the tools already installed.
    void setInstallPhase(InstallPhase phase);
    QString installStatus() const { return m_installStatus; }
    QStringList updateLog() const { return m_updateLog; }
    bool showUpdateResult() const { return m_showUpdateResult; }

    // Installs what is missing and updates what is there, narrating every step in updateLog.
    // Never fails; the future finishes when the flow has ended. A call while this instance runs
    // the flow returns the running flow; only one flow of the whole application runs at a time.
    QFuture<void> installOrUpdate();

    // ---- Locations and discovery (BinaryManagerLocations.cpp) ----

    // Where the install flow finds the library folder it prepares; the application hands in the
    // library's. Without one, the flow leaves the library folder alone.
    void setLibraryFolderSource(std::function<QString()> source) { m_libraryFolder = std::move(source); }
    // The tool folder, ~/.local/share/Corvantis/bin, and the pin folder beside it.
    static QString binDir();
    static QString hashDir();
    // The application's own copies in the tool folder.
    static QString managedYtdlpPath();
    static QString managedFFmpegPath();
    // The fixed places of the system's tools, below the system root.
    static QString systemYtdlpPath();
    static QStringList systemFFmpegPaths();
    // Prefixed to every system path: "" in the application; tests point it at a fake tree (or an
    // empty one, to hide the real tools).
    static void setSystemRoot(const QString &root);
    static QString systemRoot();

    // The media processor to run: the first executable system FFmpeg, else the managed copy;
    // empty when none is executable. Examines the file system on every call.
    static QString resolvedFFmpegPath();
    // The download engine to run: the managed copy, else the system engine; empty for none.
    static QString resolvedYtdlpPath();
    // The given media processor, else resolvedFFmpegPath(), else the managed copy's path.
    static QString ffmpegToRun(const QString &given = {});
    static bool isSystemFFmpegPath(const QString &path);
    static FFmpegSourceKind ffmpegSourceKind(const QString &path);
    static bool ffmpegInstalled();
    // Both tools can run: an engine (managed or the system's) and a media processor.
    static bool binariesInstalled();
    // The file's modification time; invalid when unknown.
    static QDateTime binaryModifiedDate(const QString &path);
    static bool isExecutableFile(const QString &path);

    // ---- Versions (BinaryManagerVersions.cpp) ----

    using VersionParser = std::function<QString(const QString &)>;
    // The engine's "--version" output: its first line.
    static QString engineVersionParser(const QString &output);
    // The media processor's "-version" output: the word after "version" on the first line, else
    // that whole line.
    static QString ffmpegVersionParser(const QString &output);
    // Runs the tool and parses its standard output; empty when the tool is not executable, cannot
    // start or reports nothing. Waits for the tool, so call it (and the two below) off the GUI thread.
    static QString binaryVersion(const QString &path, const QStringList &arguments,
                                 const VersionParser &parser);
    // Runs the tool to its end (blocking) with standard error discarded and gives its standard
    // output; none when it is not executable or cannot start, "" when the output is not UTF-8.
    static std::optional<QString> captureOutput(const QString &path, const QStringList &arguments);
    // The version of the given media processor, else of the one resolvedFFmpegPath() picks.
    static QString liveFFmpegVersion(const QString &path = {});
    static QString cachedVersion(const QString &tool);
    static void cacheVersion(const QString &version, const QString &tool);

    // ---- Integrity pins (BinaryManagerPins.cpp) ----

    // Whether the tool ("yt-dlp" or "ffmpeg") may run: the managed copy must match its pin (a copy
    // without one is pinned now); a system tool is trusted and never read. Hashes the tool file,
    // so call it off the GUI thread.
    static bool verifyIntegrity(const QString &tool);
    static QString pinPath(const QString &tool);

    // ---- Encoder probe (BinaryManagerEncoders.cpp) ----

    // The video encoders the media processor offers; empty when nothing can be learned. Waits for
    // the media processor, so call it off the GUI thread.
    static QSet<QString> ffmpegAvailableVideoEncoders(const QString &path = {});
    static QSet<QString> parseVideoEncoders(const QString &encoderList);

Q_SIGNALS:
    void isInstallingChanged(bool installing);
    void installPhaseChanged(InstallPhase phase);
    void installStatusChanged(const QString &status);
    void updateLogChanged(const QStringList &log);
    void showUpdateResultChanged(bool shown);

private:
    // BinaryManager.cpp
    void log(const QString &line);
    void finishUpdate();
    void setInstalling(bool installing);
    void setShowUpdateResult(bool shown);
    void clearLog();
    QFuture<void> pause(int milliseconds);
    static bool acquireFlowLock();
    static void releaseFlowLock();

    // BinaryManagerVersions.cpp
    static QString cacheAndLogVersion(const QString &tool, const QString &path = {});
    QFuture<QString> probeAndCacheVersion(const QString &tool, const QString &path = {});

    // BinaryManagerPins.cpp
    static void storeHash(const QString &tool, const QString &path = {});

    // BinaryManagerInstall.cpp
    QFuture<void> runFlow();
    QFuture<bool> engineStage();
    QFuture<void> ffmpegStage();
    QFuture<StepOutcome> installYtdlp();
    QFuture<StepOutcome> installFFmpeg();
    QFuture<StepOutcome> fetchVerifiedEngine(const QString &destination);

    // BinaryManagerUpdate.cpp
    QFuture<StepOutcome> updateYtdlp();
    QFuture<StepOutcome> updateFFmpeg();
    QFuture<QString> checkLatestYtdlpVersion();
    QFuture<QString> checkLatestFFmpegVersion();
    QFuture<StepOutcome> replaceEngine(const QString &current, const QString &latest);
    QFuture<StepOutcome> compareDownloadedEngine(const QString &current);

    bool m_isInstalling = false;
    InstallPhase m_installPhase = InstallPhase::Idle;
    QString m_installStatus;
    QStringList m_updateLog;
    bool m_showUpdateResult = false;
    bool m_holdsFlowLock = false;
    QFuture<void> m_flow;
    std::function<QString()> m_libraryFolder;
};
