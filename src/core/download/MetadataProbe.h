#pragma once

#include "core/base/PlatformDetector.h"
#include "core/download/StepContext.h"
#include "core/download/StepResult.h"
#include "core/records/VideoMetadata.h"
#include "core/tools/ProcessRunner.h"

#include <QFuture>
#include <QString>
#include <QStringList>

// The first child of a download: the engine, asked what lies behind the address without
// downloading it, prints twelve fields, each as JSON on a line of its own. Their reading, the creator's names, the
// title that a row and a file name can use, and the step that runs it.
namespace MetadataProbe {

// The engine's output templates, in the order it prints them.
const QStringList &printTemplates();
constexpr qsizetype fieldCount = 12;

// "--ignore-config", "--no-playlist", "--no-warnings", a "--print" for each template, "--" and the address.
QStringList arguments(const QString &url);

// The probe's lines read by position. Each holds one JSON value, so a title or description with
// line breaks stays in its own field; a field of the wrong shape fails the whole output, and an
// upload date that is not a real "yyyy-MM-dd" day reads as "NA".
struct Output
{
    enum class Status {
        Parsed,
        TooFewLines,    // fewer than twelve lines: the engine did not answer for this address
        MissingVideoId, // the first line is empty, blank or "NA"
        Malformed,      // a line that is not one JSON text, number or null
    };

    Status status = Status::Parsed;
    VideoMetadata metadata;
    QString extension; // the engine's "%(ext)s", kept only to tell audio from video
};
Output parse(const QStringList &lines);

// A title that says nothing of the post ("Video by someone", "TikTok video #123", "Video 12345").
bool isGenericTitle(const QString &title);
// A generic title gives way to the first 100 characters of the description, or to the handle
// followed by " post"; any other title stays.
QString usefulTitle(const QString &title, const std::optional<QString> &description,
                    const QString &handle);

// Whether the title is only what the engine names a direct file by: the last part of the
// address's path, decoded, without its extension.
bool isFileBaseName(const QString &title, const QString &address);
// The title a playlist listing showed for an entry stands in for a title that is empty or only
// the file's base name; any other title stays.
QString listedOrOwnTitle(const QString &title, const QString &listedTitle, const QString &address);

// A source the engine reports without video: codec "none", or an unknown codec in an mp3.
bool isAudioWithoutVideo(const QString &vcodec, const QString &extension);

// What the rest of the pipeline knows of the media once the probe has been read.
struct ProbedMedia
{
    VideoMetadata metadata; // with the title after the creator and generic-title rules
    PlatformDetector::CreatorNames names;
    QString provenanceAddress;
    bool audioWithoutVideo = false;
};
// Names the creator of a parsed output and fixes the title and the provenance address.
// listedTitle is what the playlist dialog showed for the entry, if it came from one.
ProbedMedia interpret(const Output &output, const QString &queuedUrl,
                      const QString &listedTitle = {});

// The user-facing texts of the probe's failures.
inline const QString connectFailedText =
    QStringLiteral("couldn't connect. check the URL, or try the help/faq for more info.");
inline const QString fetchFailedText = QStringLiteral("Metadata fetch failed");
inline const QString parseFailedErrorText = QStringLiteral("Could not parse metadata");
inline const QString parseFailedText = QStringLiteral("Metadata parse failed");

struct Result : StepResult
{
    ProbedMedia media; // when the step succeeded
};

// Runs the probe with the engine at enginePath on the caller's runner (which the caller records
// as its current runner, so cancel and the watchdog reach it). On success the item has its title
// (40 characters for the row, the whole one for the attribution) and is downloading at 0 with
// "Preparing download...". Call on the runner's thread. See ChildExit.h for the runner's
// lifetime; the runner's environment carries the egress proxy.
QFuture<Result> run(ProcessRunner *runner, const QString &enginePath, const QString &url,
                    const StepContext &context, const QString &listedTitle = {});

} // namespace MetadataProbe
