#pragma once

#include <QFuture>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class DiagnosticsOperationHandle;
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
// The names in the library's proxy folder, read once for the proxies of many files.
QSet<QString> proxyFolderNames(const QString &libraryFolder);
// findExistingProxies from those names instead of a test of the disk per possible proxy.
QStringList findExistingProxies(const QString &sourceFile, const QString &libraryFolder,
                                const QSet<QString> &proxyNames);

// The fraction done, from 0 to 1.
using ProgressHandler = std::function<void(double fraction)>;
// Handed the runner of the job's child as soon as it is launched, so that the caller can stop it.
using ProcessRef = std::function<void(ProcessRunner *runner)>;

// Makes the proxy of `source` at the tier ("draft", "standard" or "high") in the format, in the
// library's proxy folder, with the media processor. Call it on a thread with an event loop (the
// GUI thread); it returns at once, and the child's reports arrive on that thread. The future yields
// the proxy file, or nothing when no proxy was made. The child writes under a hidden name that
// becomes the proxy's only on exit status 0; a failed or stopped run removes it, so an existing
// proxy is never a truncated one. `processRef` gets the child's runner just before the launch;
// its cancel() stops the run. `operation`, when given, receives the run's diagnostics events and
// fails with the run; success leaves it to the caller to end.
QFuture<std::optional<QString>> generate(const QString &source, const QString &libraryFolder, const QString &tier,
                                         Format format, std::shared_ptr<DiagnosticsOperationHandle> operation,
                                         ProgressHandler progressHandler, ProcessRef processRef);

// The video encoders that the media processor at the path offers, probed once per path for the
// life of the process (an empty answer too). Blocks for the first probe of a path: never call it
// on the GUI thread for a path not yet probed.
QSet<QString> availableVideoEncoders(const QString &ffmpegPath);
// Test hook: forgets every probed path.
void clearEncoderCacheForTesting();

// A running job's runner; registered runners are forgotten when destroyed or unregistered.
void registerJob(ProcessRunner *runner);
void unregisterJob(ProcessRunner *runner);
// Asks every registered job's child to stop (SIGTERM) without waiting; each job then ends
// without a file.
void terminateAll();

} // namespace ProxyQueueManager
