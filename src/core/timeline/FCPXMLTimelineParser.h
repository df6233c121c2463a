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

// Reads an FCPXML timeline (versions 1.8 to 1.11, or a bundle's Info.fcpxml) into its assets, one
// frame range per clip element that refers to a resource, its frame rate and its project's name.
// Every clip element with a "ref" counts at its own offset and duration, placed on the project's
// timeline: an element inside another sits at its parent's place plus its own offset minus the
// parent's start, down the nesting. The contents of a compound or multicam resource are placed
// through the first clip that uses it (a resource no clip uses keeps its own time), and every
// alternative of an audition counts. The document is streamed once; external entities are never fetched, entity
// expansion is bounded, and nesting deeper than maxDepth ends the read. A document that breaks
// off keeps what completed before the break. One instance reads one file once, on the caller's
// thread.
class FCPXMLTimelineParser
{
public:
    // Deeper nesting than any editor writes; a document past it is not read further.
    static constexpr qint64 maxDepth = 512;

    explicit FCPXMLTimelineParser(QString path);

    TimelineParseResult parse();
    // The name of the first project element that has one.
    const std::optional<QString> &projectName() const { return m_projectName; }
    // Set by parse() when the file could not be opened or is not well-formed XML.
    const std::optional<TimelineReadError> &readError() const { return m_readError; }

    // An FCPXML time ("150/25s", "10s", "0s") in frames at `fps`: the numerator times the rate,
    // divided by the denominator and truncated toward zero. A part that is not an integer counts
    // as 0 (a missing denominator as 1). Nothing for a zero denominator or a frame number beyond
    // 64 bits.
    static std::optional<qint64> parseFCPXMLTime(QStringView text, qint64 fps);
    // The frame rate a format's "frameDuration" gives ("1/25s" gives 25, "1001/30000s" 29);
    // nothing when it gives none or one above TimelineParseResult::maxFps.
    static std::optional<qint64> rateFromFrameDuration(QStringView text);
    // The frame rate an asset's "duration" gives when it is short against its time base
    // ("100/2500s" gives 25); nothing for a usual duration.
    static std::optional<qint64> rateFromAssetDuration(QStringView text);

private:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes);
    void endElement(QStringView name);
    TimelineParseResult result() const;

    struct Asset
    {
        QString name;
        QString path;
    };
    // One open clip element that refers to a resource, placed on the timeline; `valid` is false when
    // its times could not be read, so it ends without a usage. `childOrigin`: where its own time's
    // zero lies on the timeline.
    struct ClipState
    {
        QString ref;
        qint64 offset = 0;
        qint64 duration = 0;
        bool valid = true;
        qint64 childOrigin = 0;
    };
    // One open element: where a child's offset 0 lies on the timeline, and its clip if it is one.
    struct Frame
    {
        qint64 origin = 0;
        bool originValid = true;
        std::optional<ClipState> clip;
    };
    struct PlacedUsage
    {
        QString ref;
        FrameRange range;
    };
    struct MediaContents
    {
        QList<PlacedUsage> usages; // in the resource's own time
        bool placed = false;
    };

    // Where a usage ending now belongs: the open resource's contents, or the project.
    QList<PlacedUsage> &usagesHere();

    const QString m_path;
    QHash<QString, Asset> m_assets;
    QStringList m_assetOrder; // ids in the order of their first definition
    QList<PlacedUsage> m_projectUsages;
    QHash<QString, MediaContents> m_mediaContents;
    QStringList m_mediaOrder;
    QString m_mediaId; // the open media resource's id, while one is open
    qint64 m_mediaDepth = -1;
    qint64 m_fps = 24;
    bool m_foundFPS = false;
    std::optional<QString> m_projectName;
    QString m_currentAssetId;  // the open asset element's id, while one is open
    qint64 m_assetDepth = -1;
    QList<Frame> m_frames; // per open element
    std::optional<TimelineReadError> m_readError;
};
