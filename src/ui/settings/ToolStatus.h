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
    QString ytdlpVersion; // the cached one; the engine is never run
};

// What the media processor says of itself.
struct Probe
{
    QString version;
    QSet<QString> encoders;
};

// The file tests, over the process's tool locator.
Files examineFiles();
// Runs the media processor twice (its version, its encoder list). Blocks: worker threads only.
Probe probe(const QString &ffmpegPath);

// The engine row's line under "yt-dlp".
QString engineLine(const QString &cachedVersion);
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
