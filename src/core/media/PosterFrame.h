#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <chrono>

// The poster of a previewed video: one frame at 2.0 s, scaled down to fit 480 x 270 (never
// enlarged), with the file's rotation applied, made by the media processor in a child process.
namespace PosterFrame {

inline constexpr int maxWidth = 480;
inline constexpr int maxHeight = 270;
inline constexpr double atSeconds = 2.0;
inline constexpr std::chrono::milliseconds timeLimit{30000};

// Which frame, and how small: the poster's own by default. Thumbnails ask for a smaller box, an
// earlier time, and, for audio files, the attached cover picture.
struct Frame
{
    int maxWidth = PosterFrame::maxWidth;
    int maxHeight = PosterFrame::maxHeight;
    double atSeconds = PosterFrame::atSeconds;
    bool coverArt = false; // an attached picture counts as the video stream
};

// The media processor's arguments for writing the frame of `input` as a PNG file `output`. Only a
// real video stream counts: cover art attached to an audio file gives no frame.
QStringList arguments(const QString &input, const QString &output);
QStringList arguments(const QString &input, const QString &output, const Frame &frame);

// Starts the extraction and returns at once. The future yields the frame as PNG data, or empty
// data when there is none: no media processor, no video stream, a clip shorter than 2 s, an
// unreadable file, a run past the time limit. Call it on a thread with an event loop; the file
// is read on a pool thread.
QFuture<QByteArray> grab(const QString &path);
QFuture<QByteArray> grab(const QString &path, const Frame &frame);

} // namespace PosterFrame
