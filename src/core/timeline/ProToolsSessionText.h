#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/timeline/FrameRate.h"

#include <optional>

// What a Pro Tools "Session Info as Text" export says about its media: the frame rate of its
// timecodes, the files it lists online and every unmuted clip of its track listing. Lines the
// reader does not recognise are passed over. Pure; any thread.
namespace ProToolsSessionText {

// One clip row of the track listing, its columns trimmed.
struct PTClip
{
    QString clipName;
    QString startTC;
    QString endTC;
    QString state; // "Unmuted" when the row has no state column

    friend bool operator==(const PTClip &, const PTClip &) = default;
};

// Lines longer than this many characters are passed over; no export writes one.
inline constexpr qsizetype maxLineLength = 64 * 1024;

// How the export writes its clips' times: the export dialog's choices.
enum class TimeFormat { Timecode, MinSecs, Samples, FeetFrames, BarsBeats, Unknown };

struct Session
{
    qint64 fps = 24;  // the timecode's timebase, that frame numbers count at
    FrameRate rate;   // the timecode format's rate: 30000/1001 for 29.97
    qint64 sampleRate = 48000;
    QString startTimecode; // the session's start, as "SESSION START TIMECODE:" writes it
    QStringList fileNames; // distinct, in listing order
    QList<PTClip> clips;   // file order; muted clips left out
};

// Reads an export handed over in pieces of any size, cut anywhere, so that one of any size is
// never held whole. The text's lines end at a line feed, a CRLF pair or a lone carriage return.
class Reader
{
public:
    void addText(QStringView piece);
    Session finish();

private:
    void appendPending(QStringView part);
    void addLine(QStringView line);
    void takeOnlineFile(QStringView line, const QString &trimmed);
    void takeTrackLine(QStringView line, const QString &trimmed);

    enum class Section { Before, Inside, After };
    // Where a clip row's columns are, as its heading names them.
    struct Columns
    {
        qsizetype clipName = 2;
        qsizetype start = 3;
        qsizetype end = 4;
        std::optional<qsizetype> state = 7; // a row with fewer columns is unmuted
    };
    Columns m_columns;

    QString m_pending; // the line begun in an earlier piece
    bool m_skipping = false; // the line begun is longer than maxLineLength
    bool m_afterCR = false;  // the last piece ended with a carriage return
    bool m_fpsSeen = false;
    Section m_online = Section::Before;
    Section m_listing = Section::Before;
    bool m_takingClips = false;
    QSet<QString> m_seenFiles;
    Session m_session;
};

// The whole text at once.
Session read(const QString &text);

// "HH:MM:SS:FF" in frames at `fps`, or drop-frame "HH:MM:SS;FF" (also "HH:MM:SS.FF") counted as
// drop-frame timecode counts at 30 or 60; subframes after the frames ("HH:MM:SS:FF.ss", as "Show
// Subframes" writes them) are dropped. -1 when the text is not four integers so separated, a
// drop-frame timecode is given at another rate, or the frame number does not fit 64 bits.
qint64 tcToFrames(const QString &tc, qint64 fps);

// The format a clip time is written in: "01:00:08:00" (with or without subframes), "0:08.000",
// "384000", "12+08", " 1| 1| 000".
TimeFormat timeFormat(const QString &time);
// What the export dialog calls a format, for a message naming it: "bars|beats" and the like.
QString formatName(TimeFormat format);

// A clip time of any placeable format in frames at the session's timebase, counted as its
// timecodes count (Min:Secs and Samples from the session's start timecode on); nothing for a
// time that does not read, or one in bars and beats, which only the session's tempo map places.
std::optional<qint64> timeToFrames(const QString &time, const Session &session);

// The file a clip plays: the listed file whose name without extension is the clip's name, or
// that name without a trailing "_<take>", or the longest such name the clip's name begins with;
// else the clip's name itself. For many clips of one session, ClipFileResolver does the same at
// the cost of one look-up per clip.
QString resolveClipFile(const QString &clipName, const QStringList &fileNames);

} // namespace ProToolsSessionText
