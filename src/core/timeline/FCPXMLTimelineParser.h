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

#include <functional>
#include <optional>

class QXmlStreamAttributes;

// Reads an FCPXML timeline (versions 1.8 to 1.11, or a bundle's Info.fcpxml) into its assets, the
// frame ranges in which the project plays each of them, its frame rate and its project's name.
// Every clip element with a "ref" (video and audio alike, on any lane) plays at its offset for its
// duration. What a clip holds (the media of a compound, the active angles of a multicam clip, a
// clip's or a sync clip's components) plays only inside the clip's own window, "start" to
// "start" + "duration" of its time, through its retiming ("timeMap", reversed ones included, or
// "conform-rate"), placed at the clip's offset in its parent. Connected clips (those on a lane)
// sit in their parent's time without being cut to it, as the editor shows them hanging past their
// parent. Only an audition's picked (first) clip plays; a disabled clip plays nothing; a resource
// no clip uses plays nothing; nothing plays before the project's start. The document is streamed
// once into a small tree of its timed elements; external entities are never fetched, entity
// expansion is bounded, and nesting deeper than TimelineXmlRead::maxDepth ends the read. A
// document that breaks off keeps what completed before the break. One instance reads one file
// once, on the caller's thread.
class FCPXMLTimelineParser
{
public:
    // The most clip placements one document may make: a compound used many times inside another
    // used many times multiplies them, and no real timeline comes near.
    static constexpr qint64 maxPlacements = 1'000'000;

    explicit FCPXMLTimelineParser(QString path);

    TimelineParseResult parse();
    // The name of the first project element that has one.
    const std::optional<QString> &projectName() const { return m_projectName; }
    // Set by parse() when the file could not be opened or is not well-formed XML.
    const std::optional<TimelineReadError> &readError() const { return m_readError; }

    // An FCPXML time ("150/25s", "10s", "0s") in frames at `rate`: the time divided by the frame
    // duration, truncated toward zero. A part that is not an integer counts as 0 (a missing
    // denominator as 1). Nothing for a zero denominator or a frame number beyond 64 bits.
    static std::optional<qint64> parseFCPXMLTime(QStringView text, const FrameRate &rate);
    // The frame rate a format's "frameDuration" gives ("1/25s" gives 25, "1001/30000s" 30000/1001);
    // nothing when it gives none from 1 to TimelineParseResult::maxFps.
    static std::optional<FrameRate> rateFromFrameDuration(QStringView text);
    // The frame rate an asset's "duration" gives when it is short against its time base
    // ("100/2500s" gives 25); nothing for a usual duration.
    static std::optional<FrameRate> rateFromAssetDuration(QStringView text);

    // A span of time in seconds, from its first to its second value.
    using Span = std::pair<long double, long double>;

private:
    enum class Kind { Root, Other, Timed, Audition, Sequence, Media, Multicam, Angle };
    struct TimePoint
    {
        long double time = 0;  // in the clip's own time
        long double value = 0; // in its contents' time
    };
    // One element that matters to placement.
    struct Node
    {
        Kind kind = Kind::Other;
        QString name;
        QString ref;
        QString id; // a media resource's id, a multicam angle's angleID
        bool timedValid = true; // its times read
        long double offset = 0;
        long double start = 0;
        std::optional<long double> duration;
        bool onLane = false;
        bool enabled = true;
        QList<TimePoint> timeMap;
        std::optional<FrameRate> conformedFrom; // the source rate its frames are shown one per frame
        std::optional<QSet<QString>> activeAngles; // from its mc-source elements
        long double tcStart = 0;
        QList<qsizetype> children;
    };
    using Transform = std::function<void(const Span &, QList<Span> &)>;

    void startElement(QStringView name, const QXmlStreamAttributes &attributes);
    void endElement();
    TimelineParseResult result();
    void place(qsizetype node, const Transform &parent);
    void placeChildren(qsizetype node, const Transform &contents, const Transform &connected);
    void placeMedia(const QString &id, const Node &clip, const Transform &contents);
    std::optional<long double> seconds(QStringView text) const;

    const QString m_path;
    struct Asset
    {
        QString name;
        QString path;
    };
    QHash<QString, Asset> m_assets;
    QStringList m_assetOrder; // ids in the order of their first definition
    QHash<QString, qsizetype> m_media; // media resource id to its node
    QList<Node> m_nodes;               // m_nodes[0] is the document
    QList<qsizetype> m_open;           // per open element, its node or its nearest kept ancestor
    FrameRate m_rate;
    bool m_foundFPS = false;
    std::optional<QString> m_projectName;
    QString m_currentAssetId; // the open asset element's id, while one is open
    qsizetype m_assetDepth = -1;
    // Placement state.
    QHash<QString, QList<FrameRange>> m_usages;
    QSet<QString> m_mediaInUse; // compounds being placed, so that one holding itself stops
    qint64 m_placements = 0;
    std::optional<TimelineReadError> m_readError;
};
