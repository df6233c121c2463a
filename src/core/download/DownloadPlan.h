#pragma once

#include "core/download/MetadataProbe.h"
#include "core/download/StepContext.h"
#include "core/download/StepResult.h"
#include "core/records/AudioFormat.h"
#include "core/records/QualityChoice.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The engine's real download, planned from the probe: the file's name and folder, the format
// selection and the whole argument list.
namespace DownloadPlan {

// Asks for the media stream behind a post of the one publishing platform whose videos the engine
// cannot fetch itself; answers with the stream's address, or nothing.
using StreamResolver =
    std::function<QFuture<std::optional<QString>>(const QString &postURL, const QString &postId)>;
// The resolver used when the caller has none: never an address.
QFuture<std::optional<QString>> noStreamAddress(const QString &postURL, const QString &postId);

struct Request
{
    QString queuedUrl;
    QualityChoice quality = QualityChoice::Default;
    std::optional<AudioFormat> audioFormat;
    MetadataProbe::ProbedMedia media;
    QString outputDir;  // the library folder
    QString ffmpegPath; // the media processor the engine merges and converts with
};

struct Plan
{
    QString filename;        // the planned name, with its ".mp4" or ".mp3"
    QString outputBase;      // the planned name without its extension
    QString outputTemplate;  // the engine's "-o": the library folder, the base and ".%(ext)s"
    QString downloadAddress; // the queued address, or the resolved stream
    bool audioOnly = false;
    bool audioWithoutVideo = false;
    QString format; // the selection after "-f"
    QStringList arguments;
};

// The longest planned name in UTF-8 bytes: the file system's 255, less room for the suffixes of
// the work files made beside it (the engine's ".f<format>.<ext>.part-Frag<n>", the tag pass's
// ".crvt_tmp.mp4").
inline constexpr qsizetype maxFilenameBytes = 255 - 48;
// The longest id a planned name carries, in UTF-8 bytes.
inline constexpr qsizetype maxIdBytes = 128;

// The text without the characters the engine would read as a path or a template ("/" and ":"
// become "-", "?" and "%" go), without control characters, which no file name should hold, and
// without halves of surrogate pairs, which UTF-8 cannot write.
QString withoutPathCharacters(QString text);
// The id in a planned name's brackets: as the name rule writes it, cut to maxIdBytes.
QString writtenId(const QString &videoId);
// The library's file name for the media, without those characters, cut to maxFilenameBytes
// without splitting a character: the handle and title give way, the id, date and extension stay.
QString plannedFilename(const MetadataProbe::ProbedMedia &media);
// The name without its last extension.
QString outputBase(const QString &filename);
// The folder, the base and ".%(ext)s"; a "%" of the folder is doubled so the engine keeps it.
QString outputTemplate(const QString &outputDir, const QString &base);
// The folder that holds the media processor.
QString ffmpegLocation(const QString &ffmpegPath);

// The first matching rule of: audio only as mp3, audio only, a resolved stream, a source without
// video, Default, Highest Quality.
QString formatSelection(QualityChoice quality, const std::optional<AudioFormat> &audioFormat,
                        bool resolvedStream, bool audioWithoutVideo);

// The selection with every format it names limited to those whose address is http or https: the
// engine would fetch another scheme's (ftp, rtmp, rtsp, ...) straight, past the egress proxy.
QString webOnly(const QString &selection);

// The merge step's arguments for the media processor, scoped to the engine's merger: a wider
// scope also reaches its metadata step and fails a WebM that needs no merge.
inline const QString mergerArguments =
    QStringLiteral("Merger:-c:v copy -c:a aac -b:a 192k -ac 2 -ar 48000");

// The whole plan for a download address (the queued one, or the stream the resolver found).
Plan make(const Request &request, const QString &downloadAddress);

// The host of the download address for the diagnostics log, lower case, or "(invalid url)".
QString downloadHost(const QString &address);

struct Result : StepResult
{
    Plan plan; // when the step succeeded
};

// Plans the download. For the platform's extractor "Substack" (and not audio only) it first
// awaits the resolver, then checks that the item is still current. Logs "download command
// prepared". Continues on the context object's thread, which must be the GUI thread.
QFuture<Result> prepare(QObject *context, const Request &request, const StepContext &step,
                        StreamResolver resolver = noStreamAddress);

} // namespace DownloadPlan
