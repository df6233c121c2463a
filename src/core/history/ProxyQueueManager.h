#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class ProcessRunner;

// Editing proxies made by the media processor, one child process per job. Jobs start on the GUI
// thread and never block it; each registers its child's runner here while it runs, so that
// quitting can stop every job. The registry is safe from any thread.
namespace ProxyQueueManager {

// The proxy formats; their texts are what the three proxy-preset settings store.
enum class Format { VideoHigh, VideoDefault, VideoLow, AudioHigh, AudioStandard };

inline constexpr std::array<Format, 5> allFormats{Format::VideoHigh, Format::VideoDefault, Format::VideoLow,
                                                  Format::AudioHigh, Format::AudioStandard};

QString formatText(Format format);
std::optional<Format> formatFromText(const QString &text);

// The proxy files that exist for a source file: <library>/_proxies/<base name>_proxy_<tier>.<ext>
// for the tiers draft, standard and high and the extensions mp4, flac and mp3. Reads the disk.
QStringList findExistingProxies(const QString &sourceFile, const QString &libraryFolder);

// The fraction done, from 0 to 1.
using ProgressHandler = std::function<void(double fraction)>;
// Handed the runner of the job's child as soon as it is launched, so that the caller can stop it.
using ProcessRef = std::function<void(ProcessRunner *runner)>;

// Makes the proxy of `source` at the tier ("draft", "standard" or "high") in the format. The
// future yields the written file, or nothing when no proxy was made. Call it on the GUI thread;
// it returns at once. The encoder itself is not part of this build yet, so every job ends at
// once without a file.
QFuture<std::optional<QString>> generate(const QString &source, const QString &tier, Format format,
                                         ProgressHandler progressHandler, ProcessRef processRef);

// A running job's runner; registered runners are forgotten when destroyed or unregistered.
void registerJob(ProcessRunner *runner);
void unregisterJob(ProcessRunner *runner);
// Asks every registered job's child to stop (SIGTERM) without waiting; each job then ends
// without a file.
void terminateAll();

} // namespace ProxyQueueManager
