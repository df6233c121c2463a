#pragma once

#include "core/tools/ToolLocator.h"

#include <QDateTime>
#include <QSet>
#include <QString>

// What the Advanced pane tells about the two tools, and the texts it says it with. The snapshot
// is taken in two steps: the file tests, cheap enough for the GUI thread, then the two probes of
// the media processor, which run it and wait for it, so only on a worker thread. Pure functions
// and value types; any thread.
namespace ToolStatus {

// The commands the pane offers to copy: the system package installs and upgrades FFmpeg.
inline constexpr const char *installCommand = "sudo apt install ffmpeg";
inline constexpr const char *updateCommand = "sudo apt install --only-upgrade ffmpeg";

// What the file tests learn: no process is started for them.
struct Files
{
    QString ffmpegPath; // empty: no media processor found
    FFmpegSourceKind ffmpegKind = FFmpegSourceKind::NotFound;
    QDateTime ffmpegModified; // invalid when unknown
    bool ytdlpInstalled = false;
    QString ytdlpPath;         // the engine that would run; empty for none
    bool ytdlpManaged = false; // the tool folder's copy, which "update core" keeps
    QString ytdlpVersion;      // the version cached for the tool folder's copy
};

// What the two tools say of themselves.
struct Probe
{
    QString version; // the media processor's
    QSet<QString> encoders;
    QString engineVersion; // what the engine that would run reports
};

// The file tests, over the process's tool locator; the engine's version is the one the settings keep.
Files examineFiles(const Defaults &settings);
// Runs the media processor twice (its version, its encoder list) and the engine once (its
// version). Blocks: worker threads only.
Probe probe(const QString &ffmpegPath, const QString &ytdlpPath = {});

// The engine row's line under "yt-dlp": where the engine that runs comes from, who updates it,
// and the version it reports (else the one cached for the tool folder's copy).
QString engineLine(const Files &files, const QString &reportedVersion);
// Where the media processor comes from; empty when none was found.
QString sourceLine(FFmpegSourceKind kind);
// Which encoder video proxies will use, in the proxy maker's own order of preference.
QString proxyLine(const QSet<QString> &encoders);
// "managed binary updated …" or "binary modified …"; empty without a date.
QString dateLine(bool managed, const QDateTime &modified);

// What stands under the FFmpeg row.
enum class Advice {
    Install,  // none found: the install command
    Upgrade,  // the system's package: the upgrade command
    External, // a copy found elsewhere: who keeps it up to date
    None,     // the managed copy
};
Advice advice(FFmpegSourceKind kind);

} // namespace ToolStatus
