#pragma once

#include "core/history/ProxyQueueManager.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a history row shows and offers, worked out from plain values so that it is tested without
// drawing. GUI thread or any; no state.
namespace HistoryRowRules {

// The first line is dimmed for a missing file, except while or after the guided tour runs.
bool dimmed(bool fileMissing, qint64 onboardingStep);
// An audio proxy is an mp3 or flac file (any case); every other proxy is a video proxy.
bool isAudioProxy(const QString &path);
// At most two badges: the first video proxy, then the first audio (mp3, flac) proxy.
QStringList chosenBadges(const QStringList &proxyFiles);
// Whether the file name's last non-empty dot-separated part is an audio extension the music
// tags cover (mp3, flac, m4a, aac, wav, ogg; any case).
bool offersMusicTags(const QString &filename);
// The format a proxy-preset setting names; a text that is no format's falls back.
ProxyQueueManager::Format presetFormat(const QString &stored, ProxyQueueManager::Format fallback);
// "generating proxy..." at first, then the whole per cent done.
QString proxyProgressText(double fraction);
// What a row's background shows: the first that applies of a running proxy job, a proxy just
// made, a failed job and the row's tick.
enum class Background { None, Progress, Success, Failed, Checked };
Background background(bool running, bool success, bool failed, bool checked);
// The guided tour's stand-in badge on one of the first three loaded entries while the tour shows
// proxies and the row has no badge of its own: nothing, or whether it is the audio one.
std::optional<bool> tourBadge(qint64 onboardingStep, qint64 onboardingMainStep, bool hasBadge, qsizetype loadIndex);

} // namespace HistoryRowRules
