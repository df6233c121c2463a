#pragma once

#include "core/timeline/TimelineParseResult.h"

#include <QByteArrayView>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Reads a REAPER project's text (versions 6 and 7) into its media items: one file per source
// path (an item without one, such as a timecode generator or an empty MIDI item, is no file and
// plays none), one frame range per item at
// the project's frame rate (the first TIMEMODE line; 24 without one). Items are found by their
// nesting of "<" and ">" lines; only POSITION, LENGTH, NAME and FILE lines inside them are read.
// An item whose time is not finite or does not fit 64-bit frame numbers keeps its file and gives
// no usage. Pure; any thread.
namespace RPPProjectReader {

struct Read
{
    TimelineParseResult parsed;
    // The text ends inside a block, or opens none: a cut-off file or no project at all.
    bool incomplete = false;
};

// The longest line that is read, in bytes; a longer one (only data blocks and notes have them,
// never a line the reader looks at) is passed over without being kept.
inline constexpr qsizetype maxLineBytes = 64 * 1024;

// Reads a project a line at a time, so that a file of any size is never held whole: only the
// files and the items' times are kept. Lines are given in UTF-8 without their line feeds; blanks
// and carriage returns around them do not count.
class Reader
{
public:
    void addLine(QByteArrayView line);
    Read finish();

private:
    struct Item
    {
        QString name;
        QString file;
        double position = 0;
        double length = 0;
    };
    struct ItemTime
    {
        qsizetype file = 0; // in m_files
        double position = 0;
        double length = 0;
    };
    void closeItem();

    qint64 m_fps = 24;
    bool m_timeModeSeen = false;
    qint64 m_depth = 0;
    qint64 m_itemDepth = 0;
    bool m_openedBlock = false;
    Item m_item;
    QList<TimelineFile> m_files;      // in order of first use
    QHash<QString, qsizetype> m_fileAt; // key to its place in m_files
    QList<ItemTime> m_times;
};

// The whole text at once; lines end at line feeds.
Read read(const QString &text);

// Reads a project from `file` a piece at a time. Nothing when a read fails or a line that is read
// is not UTF-8.
std::optional<Read> readFile(QIODevice &file);

} // namespace RPPProjectReader
