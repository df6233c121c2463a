#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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

struct Session
{
    qint64 fps = 24;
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
// drop-frame timecode counts at 30 or 60; -1 when the text is not four integers so separated, a
// drop-frame timecode is given at another rate, or the frame number does not fit 64 bits.
qint64 tcToFrames(const QString &tc, qint64 fps);

// The file a clip plays: the listed file whose name without extension is the clip's name, or
// that name without a trailing "_<take>", or the longest such name the clip's name begins with;
// else the clip's name itself. For many clips of one session, ClipFileResolver does the same at
// the cost of one look-up per clip.
QString resolveClipFile(const QString &clipName, const QStringList &fileNames);

} // namespace ProToolsSessionText
