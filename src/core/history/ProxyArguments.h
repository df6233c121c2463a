#pragma once

#include "core/history/ProxyQueueManager.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What one proxy run is made of: where the proxy goes, which video encoder makes it, the media
// processor's argument list, and the reading of its duration and progress reports. Pure
// functions and one small value type; any thread.
namespace ProxyArguments {

bool isAudio(ProxyQueueManager::Format format);
QString outputExtension(ProxyQueueManager::Format format);

// <library>/_proxies
QString proxyFolder(const QString &libraryFolder);
// <library>/_proxies/<source name without its last extension>_proxy_<tier>.<extension>
QString proxyPath(const QString &sourceFile, const QString &libraryFolder, const QString &tier,
                  const QString &extension);
// Where a run writes before its proxy is complete: beside the proxy, hidden, with the same
// extension so that the media processor picks the same container.
QString partialPath(const QString &proxyFile);

// "libx264" when offered, else "h264_videotoolbox", else "mpeg4", else nothing.
std::optional<QString> preferredVideoEncoder(const QSet<QString> &available);

// The video format's encoder arguments; empty for the audio formats.
QStringList videoArgs(ProxyQueueManager::Format format, const QString &encoder);
// The whole argument list; `encoder` is ignored for the audio formats.
QStringList arguments(const QString &source, const QString &output, ProxyQueueManager::Format format,
                      const QString &encoder, bool withProgress);

// Seconds from the first "Duration: hh:mm:ss.ss," of the media processor's error text.
std::optional<double> parseDuration(const QString &errorText);

// Turns the media processor's reports into fractions done. The duration is looked for in the
// error text until found; progress lines count only once it is known and above zero. The two come
// on two pipes, read in whatever order they are ready: a short run's report can come whole before
// the duration, so the latest progress line counts as soon as the duration is found.
class Progress
{
public:
    // The fraction of the latest progress line that came before the duration, when this text
    // completes the duration.
    std::optional<double> addErrorText(const QString &text);
    // A line of the "-progress" report; the fraction when the line carries one, at most 1.
    std::optional<double> addOutputLine(const QString &line);

    std::optional<qint64> durationMicroseconds() const { return m_durationUs; }

private:
    std::optional<double> fractionOf(double elapsedUs) const;

    QString m_errorText;
    std::optional<qint64> m_durationUs;
    std::optional<double> m_earlyUs; // the latest progress line's time while no duration is known
};

} // namespace ProxyArguments
