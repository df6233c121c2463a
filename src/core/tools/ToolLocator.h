#pragma once

#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class Defaults;

// Where a media processor lies.
enum class FFmpegSourceKind {
    Managed,  // the application's own copy in the tool folder
    System,   // the system's FFmpeg (/usr/bin, /usr/local): preferred, never pinned or updated
    External, // any other path
    NotFound, // no path
};

// Finds, probes and verifies the two external programs Corvantis runs, the download engine
// yt-dlp and the media processor FFmpeg: where the tool folder and the pins lie, which copy of
// each tool runs, the versions they report, their integrity pins and the media processor's
// encoders. It keeps no state of its own beyond the system root, so every answer comes from the
// file system, the settings or a child process at the moment it is asked.
//
// One per process: the application object creates it, installs it as the process's locator and
// hands it to the install flow and the windows' presenters; tests create their own with a system root
// of their choosing. Every member may be called from any thread; the probes and the pin check
// block their caller until the tool has run or the file is hashed, so call those off the GUI
// thread.
class ToolLocator final
{
public:
    // The system root is prefixed to every system path: "" in the application; tests point it
    // at a fake tree (or an empty one, to hide the real tools).
    explicit ToolLocator(const QString &systemRoot = {});
    Q_DISABLE_COPY_MOVE(ToolLocator)

    // The locator the application installed, else one over the real system root. For callers
    // that are handed no locator.
    static ToolLocator &process();
    // The application installs its locator at start-up and removes it (nullptr) before it goes.
    static void installForProcess(ToolLocator *locator);

    void setSystemRoot(const QString &root);
    QString systemRoot() const;

    // ---- Locations ----

    // The tool folder, ~/.local/share/Corvantis/bin, and the pin folder beside it. Recomputed on
    // every use: they follow the home the process runs with.
    static QString binDir();
    static QString hashDir();
    // The application's own copies in the tool folder.
    static QString managedYtdlpPath();
    static QString managedFFmpegPath();
    // The fixed places of the system's tools, below the system root.
    QString systemYtdlpPath() const;
    QStringList systemFFmpegPaths() const;

    // ---- Discovery ----

    // The media processor to run: the first executable system FFmpeg, else the managed copy;
    // empty when none is executable. Examines the file system on every call.
    QString resolvedFFmpegPath() const;
    // The download engine to run: the managed copy, else the system engine; empty for none.
    QString resolvedYtdlpPath() const;
    // "ffprobe" in the folder of the given media processor: the system's packages ship the two
    // together, while the tool folder holds ffmpeg alone.
    static QString ffprobePath(const QString &ffmpegPath);
    // The given media processor, else resolvedFFmpegPath(), else the managed copy's path.
    QString ffmpegToRun(const QString &given = {}) const;
    bool isSystemFFmpegPath(const QString &path) const;
    FFmpegSourceKind ffmpegSourceKind(const QString &path) const;
    bool ffmpegInstalled() const;
    // Both tools can run: an engine (managed or the system's) and a media processor.
    bool binariesInstalled() const;
    // The file's modification time; invalid when unknown.
    static QDateTime binaryModifiedDate(const QString &path);
    static bool isExecutableFile(const QString &path);

    // ---- Versions ----

    using VersionParser = std::function<QString(const QString &)>;
    // The engine's "--version" output: its first line.
    static QString engineVersionParser(const QString &output);
    // The media processor's "-version" output: the word after "version" on the first line, else
    // that whole line.
    static QString ffmpegVersionParser(const QString &output);
    // Runs the tool and parses its standard output; empty when the tool is not executable,
    // cannot start or reports nothing.
    static QString binaryVersion(const QString &path, const QStringList &arguments, const VersionParser &parser);
    // Runs the tool to its end with standard error discarded and gives its standard output; none
    // when it is not executable or cannot start, "" when the output is not UTF-8.
    // A tool still running after the probe limit (30 s) is killed and counts as printing nothing.
    static std::optional<QString> captureOutput(const QString &path, const QStringList &arguments);
    // Test hook: the probe limit from now on; zero or less restores the 30 s.
    static void setProbeTimeoutForTesting(std::chrono::milliseconds limit);
    // The version of the given media processor, else of the one resolvedFFmpegPath() picks.
    QString liveFFmpegVersion(const QString &path = {}) const;
    // The version last learned of the tool, kept in the settings.
    static QString cachedVersion(const Defaults &settings, const QString &tool);
    static void cacheVersion(Defaults &settings, const QString &version, const QString &tool);
    // Probes the tool (the given path, else the tool folder's copy) and caches a version it
    // reports; gives that version, empty when the probe learned nothing.
    static QString cacheAndLogVersion(Defaults &settings, const QString &tool, const QString &path = {});

    // ---- Integrity pins ----

    // Whether the tool ("yt-dlp" or "ffmpeg") may run: the managed copy must match its pin (a
    // copy without one is pinned now); a system tool is trusted and never read.
    bool verifyIntegrity(const QString &tool) const;
    // Whether the file at `path` may run: the tool folder's own copies of the two tools must
    // match their pins (one without a pin is pinned now); any other file is not ours to vouch
    // for and passes. Every launcher asks this before it starts a child. A copy that has not
    // changed (same file, size and times) since it last matched is not hashed again, so only the
    // first check of a copy reads it whole: make that one off the GUI thread.
    static bool pinHolds(const QString &path);
    static QString pinPath(const QString &tool);
    // Records the digest of the tool (the given path, else the tool folder's copy) as its pin.
    static void storeHash(const QString &tool, const QString &path = {});

    // ---- Encoder probe ----

    // The video encoders the media processor offers; empty when nothing can be learned.
    QSet<QString> ffmpegAvailableVideoEncoders(const QString &path = {}) const;
    static QSet<QString> parseVideoEncoders(const QString &encoderList);

private:
    mutable QMutex m_rootMutex;
    QString m_systemRoot;
};
