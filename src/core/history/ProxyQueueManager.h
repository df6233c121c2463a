#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Editing proxies made by the media processor, one child process per job.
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

// Asks every running proxy job to stop; each job then reports that it did not finish.
void terminateAll();

} // namespace ProxyQueueManager
