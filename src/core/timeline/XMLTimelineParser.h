#pragma once

#include "core/timeline/TimelineParseResult.h"
#include "core/timeline/TimelineReadError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class QXmlStreamAttributes;

// Reads a Premiere-style XML timeline (document element "xmeml") into its media files, the frame
// ranges in which its clip items use them, and its frame rate. It streams the document once and
// keeps only those facts. A clip item whose edge lies under a transition (written as -1) takes
// that edge from the transition beside it in its track (the start of the one before, the end of
// the one after), or else from its other edge and its in and out points. External entities are never fetched and entity expansion is bounded.
// A document that breaks off keeps what completed before the break. One instance reads one file
// once, on the caller's thread.
class XMLTimelineParser
{
public:
    // The longest text of one element that is kept (a file name, a path, a frame number); the
    // rest of a longer one is passed over.
    static constexpr qsizetype maxTextLength = 64 * 1024;

    explicit XMLTimelineParser(QString path);

    TimelineParseResult parse();
    // Set by parse() when the file could not be opened or is not well-formed XML.
    const std::optional<TimelineReadError> &readError() const { return m_readError; }

private:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes);
    void endElement(QStringView name);
    TimelineParseResult result() const;
    void endClipItem();
    // Ends the open track's clip that waits for the item after it: `nextTransition` is that item
    // when it is a transition.
    void settlePendingEnd(const std::optional<FrameRange> &nextTransition);
    // The open clip item's out point minus its in point, when both are read and in order.
    std::optional<qint64> clipLength() const;

    struct PendingClip
    {
        QString fileId;
        qint64 start = 0;
        std::optional<qint64> endFromLength;
    };
    // One open track: what its last item was, as far as a neighbouring clip's edges need it.
    struct Track
    {
        qint64 depth = 0;
        std::optional<FrameRange> previousTransition; // the last item, when it was a transition
        std::optional<PendingClip> pendingEnd;        // the last item, a clip whose end is under a transition
    };

    struct FileDefinition
    {
        QString name;
        QString path;
    };

    const QString m_path;
    QHash<QString, FileDefinition> m_files;
    QStringList m_fileOrder; // ids in the order of their first definition
    QHash<QString, QList<FrameRange>> m_clipUsages;
    qint64 m_fps = 24;
    QString m_currentText;
    QString m_currentFileId;
    QString m_currentFileName;
    QString m_currentFilePath;
    qint64 m_fileDefDepth = -1;
    qint64 m_clipDepth = -1;
    QString m_currentClipFileId;
    qint64 m_clipStart = -1;
    qint64 m_clipEnd = -1;
    qint64 m_clipIn = -1;
    qint64 m_clipOut = -1;
    qint64 m_transitionDepth = -1;
    qint64 m_transitionStart = -1;
    qint64 m_transitionEnd = -1;
    QList<Track> m_tracks;
    bool m_foundFPS = false;
    qint64 m_depth = 0;
    std::optional<TimelineReadError> m_readError;
};
