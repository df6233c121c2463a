#pragma once

#include "core/timeline/FrameRate.h"
#include "core/timeline/TimelineParseResult.h"
#include "core/timeline/TimelineReadError.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class QXmlStreamAttributes;

// Reads a Premiere-style XML timeline (document element "xmeml") into its media files, the frame
// ranges in which its main sequence plays them, and its frame rate (the sequence's timebase with
// its NTSC flag, drop-frame when its timecode says so). A clip item that shows a nested sequence
// (multicam sources included) plays that sequence's clip items through itself: at its start plus
// their place less its in point, cut to its in to out window; a sequence no clip item places plays
// nothing, nor does a disabled clip item or track. It streams the document once and keeps only
// those facts. A clip item whose edge lies under a transition (written as -1) takes that edge from
// the transition beside it in its track (the start of the one before, the end of the one after),
// or else from its other edge and its in and out points. External entities are never fetched,
// entity expansion is bounded, and nesting deeper than TimelineXmlRead::maxDepth ends the read. A
// document that breaks off keeps what completed before the break. One instance reads one file
// once, on the caller's thread.
class XMLTimelineParser
{
public:
    // The longest text of one element that is kept (a file name, a path, a frame number); the
    // rest of a longer one is passed over.
    static constexpr qsizetype maxTextLength = 64 * 1024;
    // The most clip placements one document may make through its nested sequences.
    static constexpr qint64 maxPlacements = 1'000'000;

    explicit XMLTimelineParser(QString path);

    TimelineParseResult parse();
    // Set by parse() when the file could not be opened or is not well-formed XML.
    const std::optional<TimelineReadError> &readError() const { return m_readError; }

private:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes);
    void endElement(QStringView name);
    TimelineParseResult result();
    void endClipItem();
    // Ends the open track's clip that waits for the item after it: `nextTransition` is that item
    // when it is a transition.
    void settlePendingEnd(const std::optional<FrameRange> &nextTransition);
    // The open clip item's out point minus its in point, when both are read and in order.
    std::optional<qint64> clipLength() const;

    // What a clip item puts in its sequence: a file, or a nested sequence seen from `in` on.
    struct Use
    {
        QString file;
        QString sequence;
        qint64 start = 0;
        qint64 end = 0;
        qint64 in = 0;
        qint64 track = -1; // the track it lies in, by its running number
    };
    struct PendingClip
    {
        Use use;
        std::optional<qint64> endFromLength;
    };
    // One open track: what its last item was, as far as a neighbouring clip's edges need it.
    struct Track
    {
        qint64 depth = 0;
        qint64 serial = 0;
        std::optional<FrameRange> previousTransition; // the last item, when it was a transition
        std::optional<PendingClip> pendingEnd;        // the last item, a clip whose end is under a transition
    };
    // One open clip item.
    struct ClipItem
    {
        qint64 depth = 0;
        QString sequence; // the sequence it lies in
        QString fileId;
        QString nested; // the sequence it shows, when it shows one
        qint64 start = -1;
        qint64 end = -1;
        qint64 in = -1;
        qint64 out = -1;
        bool enabled = true;
    };
    struct OpenSequence
    {
        qint64 depth = 0;
        QString key;
    };
    struct FileDefinition
    {
        QString name;
        QString path;
    };
    void addUse(const Use &use);
    void placeSequence(const QString &key, qint64 from, qint64 to, qint64 shift, QSet<QString> &inUse);

    const QString m_path;
    QHash<QString, FileDefinition> m_files;
    QStringList m_fileOrder; // ids in the order of their first definition
    QHash<QString, QList<Use>> m_uses; // per sequence key ("" outside any sequence)
    QStringList m_mainSequences;       // the first sequence outside clip items: the timeline
    QSet<qint64> m_disabledTracks;
    QHash<QString, QList<FrameRange>> m_clipUsages;
    qint64 m_placements = 0;
    FrameRate m_rate;
    bool m_foundFPS = false;
    bool m_dropFrameSeen = false;
    qint64 m_rateDepth = -1;
    std::optional<qint64> m_rateTimebase;
    bool m_rateNtsc = false;
    QString m_currentText;
    QString m_currentFileId;
    QString m_currentFileName;
    QString m_currentFilePath;
    qint64 m_fileDefDepth = -1;
    QList<ClipItem> m_clips;
    QList<OpenSequence> m_sequences;
    qint64 m_unnamedSequences = 0;
    qint64 m_transitionDepth = -1;
    qint64 m_transitionStart = -1;
    qint64 m_transitionEnd = -1;
    QList<Track> m_tracks;
    qint64 m_trackCount = 0;
    qint64 m_depth = 0;
    std::optional<TimelineReadError> m_readError;
};
