#pragma once

#include "core/tools/ToolLocator.h"

#include <QDateTime>
#include <QSet>
#include <QString>

// The tool locator's names for callers that are handed no locator: the download pipeline, the
// media services, the bug report. Each asks the process's locator (ToolLocator::process()), so
// it answers what the application's locator answers; like the locator, any thread may call them.
// The install flow's state lives in ToolInstallFlow.
namespace BinaryManager {

inline QString binDir() { return ToolLocator::binDir(); }
inline QString hashDir() { return ToolLocator::hashDir(); }
inline QString managedYtdlpPath() { return ToolLocator::managedYtdlpPath(); }
inline QString managedFFmpegPath() { return ToolLocator::managedFFmpegPath(); }
inline QString pinPath(const QString &tool) { return ToolLocator::pinPath(tool); }
// Test hook: where the process's locator looks for the system's tools.
inline void setSystemRoot(const QString &root) { ToolLocator::process().setSystemRoot(root); }

inline QString resolvedFFmpegPath() { return ToolLocator::process().resolvedFFmpegPath(); }
inline QString resolvedYtdlpPath() { return ToolLocator::process().resolvedYtdlpPath(); }
inline QString ffprobePath(const QString &ffmpegPath) { return ToolLocator::ffprobePath(ffmpegPath); }
inline QString ffmpegToRun(const QString &given = {}) { return ToolLocator::process().ffmpegToRun(given); }
inline bool isSystemFFmpegPath(const QString &path) { return ToolLocator::process().isSystemFFmpegPath(path); }
inline FFmpegSourceKind ffmpegSourceKind(const QString &path) { return ToolLocator::process().ffmpegSourceKind(path); }
inline bool ffmpegInstalled() { return ToolLocator::process().ffmpegInstalled(); }
inline bool binariesInstalled() { return ToolLocator::process().binariesInstalled(); }
inline QDateTime binaryModifiedDate(const QString &path) { return ToolLocator::binaryModifiedDate(path); }

inline QString liveFFmpegVersion(const QString &path = {}) { return ToolLocator::process().liveFFmpegVersion(path); }
inline QString cachedVersion(const Defaults &settings, const QString &tool)
{
    return ToolLocator::cachedVersion(settings, tool);
}
inline void cacheVersion(Defaults &settings, const QString &version, const QString &tool)
{
    ToolLocator::cacheVersion(settings, version, tool);
}

inline bool verifyIntegrity(const QString &tool) { return ToolLocator::process().verifyIntegrity(tool); }
inline QSet<QString> ffmpegAvailableVideoEncoders(const QString &path = {})
{
    return ToolLocator::process().ffmpegAvailableVideoEncoders(path);
}

} // namespace BinaryManager
