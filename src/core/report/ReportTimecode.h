#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/timeline/FrameRate.h"

// Frame counts as timecode and screen time, and file names grouped by kind, as every report
// writes them. Numbers never go through the C library's printf family, so a decimal point stays
// a point whatever locale the environment sets. Pure functions; any thread.
namespace ProjectAnalysis {

enum class FileCategory {
    Video,
    Audio,
    Image,
    Other,
};

// The kind of a lower- or upper-case file extension (without its dot).
FileCategory mediaCategory(const QString &extension);

// "hh:mm:ss:ff" at `fps` frames a second (a rate below 1 counts as 24); hours are not wrapped and
// take a third digit from 100 on.
QString framesToTC(qint64 frames, qint64 fps);
// The same at the rate's timebase; a drop-frame rate writes "hh:mm:ss;ff", skipping the frame
// numbers its timecode skips.
QString framesToTC(qint64 frames, const FrameRate &rate);

// A number with one decimal, as "%.1f" writes it (ties of the exact value to even), with a point.
QString oneDecimal(double value);
// Seconds as "%.1f" followed by "s", such as "2.0s".
QString secondsText(double seconds);
// A total screen time: below 60 s as secondsText, from there whole minutes and seconds ("1m 0s").
QString totalTimeText(double seconds);

struct FileGroup
{
    QString category; // "video", "audio", "image" or "other"
    QStringList files;

    friend bool operator==(const FileGroup &, const FileGroup &) = default;
};

// The names grouped by their extension's kind, in the order video, audio, image, other; groups
// without names are left out and names keep their order (a repeated name stays repeated).
QList<FileGroup> groupFilesByType(const QStringList &names);

} // namespace ProjectAnalysis
