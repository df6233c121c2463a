#pragma once

#include <QString>

// What the tool install flow is doing, or how it ended. The text form is what every progress
// line's diagnostics event carries as its "phase".
enum class InstallPhase {
    Idle,
    Ytdlp,   // the download engine is being installed
    FFmpeg,  // the media processor is being installed
    Done,    // the flow has finished
    Offline, // an install failed because the network could not be reached
};

inline QString installPhaseText(InstallPhase phase)
{
    switch (phase) {
    case InstallPhase::Idle: return QStringLiteral("idle");
    case InstallPhase::Ytdlp: return QStringLiteral("ytdlp");
    case InstallPhase::FFmpeg: return QStringLiteral("ffmpeg");
    case InstallPhase::Done: return QStringLiteral("done");
    case InstallPhase::Offline: return QStringLiteral("offline");
    }
    return QStringLiteral("idle");
}
