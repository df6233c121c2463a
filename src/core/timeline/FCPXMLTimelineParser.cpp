/*
 * Turns an FCPXML document into a list of files and the timeline frames at which they play.
 * Reading comes first: startElement() and endElement() build a tree in m_nodes, linked by index,
 * and collect assets, compound media and the frame rate. Only when the reading is over does
 * result() walk the tree with place(), since a clip's retiming, angles and children arrive after
 * its own start tag. On the way down, nested Transform functions carry a span from a node's own
 * time out to project time; at a clip with a ref the spans become frame ranges in m_usages.
 */
#include "core/timeline/FCPXMLTimelineParser.h"

#include "core/base/PercentDecoding.h"
#include "core/timeline/SameFileIds.h"
#include "core/timeline/TimelineXmlRead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Elements that count as timed even without an offset, and whose ref may name media. Gaps and
// titles are absent: they are placed by their offset and leave no usage of their own.
const std::array<QLatin1String, 7> kClipElements{QLatin1String("asset-clip"), QLatin1String("clip"),
                                                 QLatin1String("ref-clip"),   QLatin1String("mc-clip"),
                                                 QLatin1String("sync-clip"),  QLatin1String("video"),
                                                 QLatin1String("audio")};

bool isClipElement(QStringView name)
{
    return std::any_of(kClipElements.cbegin(), kClipElements.cend(), [name](QLatin1String clip) { return name == clip; });
}

std::optional<qint64> integerValue(QStringView text)
{
    // Empty, malformed and overflowing text all give nothing here; rationalTime() uses
    // isOversizedInteger() to set the last apart.
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// Digits with an optional sign that integerValue() refused: a number beyond 64 bits.
bool isOversizedInteger(QStringView text)
{
    if (text.startsWith(u'-') || text.startsWith(u'+'))
        text = text.sliced(1);
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
        && !integerValue(text);
}

// A rational time text without its "s" characters, split at its first "/": numerator and
// denominator texts, and whether there was a "/" at all.
struct Fraction
{
    QString numerator;
    QString denominator;
    bool hasSlash = false;
};

Fraction fractionOf(QStringView text)
{
    QString plain = text.toString();
    plain.remove(u's');
    const qsizetype slash = plain.indexOf(u'/');
    if (slash < 0)
        return Fraction{plain, {}, false};
    return Fraction{plain.first(slash), plain.sliced(slash + 1), true};
}

// A time as numerator and denominator of seconds; nothing for a zero denominator or a part beyond
// 64 bits.
std::optional<std::pair<qint64, qint64>> rationalTime(QStringView text)
{
    const Fraction fraction = fractionOf(text);
    if (isOversizedInteger(fraction.numerator) || isOversizedInteger(fraction.denominator))
        return std::nullopt;
    // Empty text ends up as 0/1, so an absent attribute reads as time zero, not as an error.
    const qint64 numerator = integerValue(fraction.numerator).value_or(0);
    if (!fraction.hasSlash || fraction.denominator.isEmpty())
        return std::pair{numerator, qint64(1)};
    const qint64 denominator = integerValue(fraction.denominator).value_or(1);
    if (denominator == 0)
        return std::nullopt;
    return std::pair{numerator, denominator};
}

// Frame numbers beyond this are no frame numbers; well inside 64 bits.
constexpr long double kFrameLimit = 4.0e18L;
// Times that should land on a frame's edge are off by rounding at most this much of a frame.
constexpr long double kEdge = 1e-6L;

// The contents' times at which a clip's own time `span` shows them, through its retiming: the
// points joined by straight lines, continued past the ends along the end pieces.
QList<FCPXMLTimelineParser::Span> clipTimesShowing(const FCPXMLTimelineParser::Span &span,
                                                   const QList<std::pair<long double, long double>> &points)
{
    using Span = FCPXMLTimelineParser::Span;
    if (points.isEmpty())
        return {span};
    struct Piece
    {
        // fromValue is the value at fromTime, except in the piece before the first point, which
        // has no start and keeps the value at toTime.
        long double fromTime, toTime, fromValue, slope;
    };
    QList<Piece> pieces;
    const long double inf = std::numeric_limits<long double>::infinity();
    const auto slopeOf = [&points](qsizetype i) {
        const long double dt = points.at(i + 1).first - points.at(i).first;
        // For two points at one time, slope 1 avoids a division by zero; the empty piece between
        // them is skipped below, and an end piece then runs at normal speed.
        return dt > 0 ? (points.at(i + 1).second - points.at(i).second) / dt : 1.0L;
    };
    const long double firstSlope = points.size() > 1 ? slopeOf(0) : 1.0L;
    const long double lastSlope = points.size() > 1 ? slopeOf(points.size() - 2) : 1.0L;
    pieces.append(Piece{-inf, points.first().first, points.first().second, firstSlope});
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        pieces.append(Piece{points.at(i).first, points.at(i + 1).first, points.at(i).second, slopeOf(i)});
    pieces.append(Piece{points.last().first, inf, points.last().second, lastSlope});
    QList<Span> times;
    // With points (0, 0) and (10, 20), the span 4 to 8 gives 2 to 4 in the middle piece, as the
    // slope is 2. The end pieces compute the same 2 to 4, but clamped to their own ranges it is
    // empty and is dropped there.
    for (const Piece &piece : std::as_const(pieces)) {
        if (!(piece.toTime > piece.fromTime))
            continue;
        // Measured from the piece's known point: its start, or its end for the piece before the
        // first point.
        const bool fromEnd = std::isinf(piece.fromTime);
        const long double anchorTime = fromEnd ? piece.toTime : piece.fromTime;
        Span range;
        // A held frame: the piece shows one value throughout, so it counts whole or not at all.
        // The span's end is excluded, so a value on the border of two spans belongs to the later
        // one.
        if (piece.slope == 0) {
            if (!(piece.fromValue >= span.first && piece.fromValue < span.second))
                continue;
            range = {piece.fromTime, piece.toTime};
        } else {
            const long double a = anchorTime + (span.first - piece.fromValue) / piece.slope;
            const long double b = anchorTime + (span.second - piece.fromValue) / piece.slope;
            // In reverse play the ends come out swapped: with points (0, 10) and (10, 0), the span
            // 2 to 4 gives a = 8 and b = 6, hence 6 to 8.
            range = {std::max(std::min(a, b), piece.fromTime), std::min(std::max(a, b), piece.toTime)};
        }
        if (range.first < range.second)
            times.append(range);
    }
    std::sort(times.begin(), times.end());
    // Sorted by start, a range needs comparing only with the last merged one. Joining ranges that
    // touch keeps a span that crosses a time point as one use instead of two.
    QList<Span> merged;
    for (const Span &time : std::as_const(times)) {
        if (!merged.isEmpty() && time.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, time.second);
        else
            merged.append(time);
    }
    return merged;
}

} // namespace

FCPXMLTimelineParser::FCPXMLTimelineParser(QString path)
    : m_path(std::move(path))
{
}

std::optional<qint64> FCPXMLTimelineParser::parseFCPXMLTime(QStringView text, const FrameRate &rate)
{
    const auto time = rationalTime(text);
    if (!time)
        return std::nullopt;
    // time × rate, in 128 bits so that no product overflows, truncated toward zero.
    const __int128 numerator = __int128(time->first) * rate.numerator;
    const __int128 denominator = __int128(time->second) * rate.denominator;
    // "5s" at 24000/1001 is 120000 / 1001, which truncates to frame 119.
    const __int128 frames = numerator / denominator;
    if (frames > std::numeric_limits<qint64>::max() || frames < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return qint64(frames);
}

std::optional<FrameRate> FCPXMLTimelineParser::rateFromFrameDuration(QStringView text)
{
    const Fraction fraction = fractionOf(text);
    if (!fraction.hasSlash)
        return std::nullopt;
    const qint64 numerator = integerValue(fraction.numerator).value_or(1);
    const qint64 denominator = integerValue(fraction.denominator).value_or(24000);
    if (numerator < 1 || denominator < numerator)
        return std::nullopt;
    return FrameRate::fromFrameDuration(numerator, denominator);
}

std::optional<FrameRate> FCPXMLTimelineParser::rateFromAssetDuration(QStringView text)
{
    const Fraction fraction = fractionOf(text);
    if (!fraction.hasSlash)
        return std::nullopt;
    const qint64 numerator = integerValue(fraction.numerator).value_or(1);
    const std::optional<qint64> denominator = integerValue(fraction.denominator);
    if (!denominator || *denominator < 1 || numerator < 1)
        return std::nullopt;
    // Whole division, so that only a fraction the size of one frame passes: "1001/30000s" gives 29
    // and is taken, while "240/24s" gives 0 and "1/600s" gives 600, both refused. The numerator
    // test above also keeps this from dividing by zero.
    const qint64 rate = *denominator / numerator;
    if (rate < 1 || rate > 119)
        return std::nullopt;
    return FrameRate::fromFrameDuration(numerator, *denominator);
}

std::optional<long double> FCPXMLTimelineParser::seconds(QStringView text) const
{
    const auto time = rationalTime(text);
    if (!time)
        return std::nullopt;
    return static_cast<long double>(time->first) / static_cast<long double>(time->second);
}

TimelineParseResult FCPXMLTimelineParser::parse()
{
    // Index 0 is the root, so an element outside every other node still has a container.
    m_nodes = {Node{.kind = Kind::Root}};
    m_open.clear();
    m_readError = TimelineXmlRead::read(m_path, [this](QXmlStreamReader &reader, QXmlStreamReader::TokenType token) {
        if (token == QXmlStreamReader::StartElement)
            startElement(reader.qualifiedName(), reader.attributes());
        else if (token == QXmlStreamReader::EndElement)
            endElement();
    });
    // After an error further in, what was read up to there is still placed and m_readError stays
    // set.
    if (m_readError && m_readError->line == 0)
        return TimelineParseResult{}; // not opened
    return result();
}

void FCPXMLTimelineParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    const qsizetype container = m_open.isEmpty() ? 0 : m_open.last();
    const auto attribute = [&attributes](const char *key) { return attributes.value(QLatin1String(key)); };
    const auto has = [&attributes](const char *key) { return attributes.hasAttribute(QLatin1String(key)); };
    // The first usable rate in document order wins. Its two numbers are copied singly, since
    // assigning the whole rate would overwrite a dropFrame that a sequence has already set.
    const auto offerRate = [this](const std::optional<FrameRate> &rate) {
        if (!m_foundFPS && rate) {
            m_rate.numerator = rate->numerator;
            m_rate.denominator = rate->denominator;
            m_foundFPS = true;
        }
    };
    std::optional<Node> node;
    if (name == u"asset") {
        const QString id = attribute("id").toString();
        const QString assetName = attribute("name").toString();
        if (!id.isEmpty() && !assetName.isEmpty()) {
            if (!m_assets.contains(id))
                m_assetOrder.append(id);
            m_assets.insert(id, Asset{assetName, PercentDecoding::decodedOrAsWritten(attribute("src").toString())});
        }
        m_currentAssetId = id;
        // The size m_open will have once this element is pushed. With 2 elements open it becomes
        // 3: a direct child starts at size 3, a deeper one at 4, and the asset's own end is met at
        // 3 again.
        m_assetDepth = m_open.size() + 1;
        if (has("duration"))
            offerRate(rateFromAssetDuration(attribute("duration")));
    } else if (name == u"media-rep" && m_assetDepth == m_open.size()) {
        // FCPXML 1.9 and later keep an asset's file in this child rather than in "src".
        const auto asset = m_assets.find(m_currentAssetId);
        if (asset != m_assets.end() && asset->path.isEmpty() && attribute("kind") == u"original-media")
            asset->path = PercentDecoding::decodedOrAsWritten(attribute("src").toString());
    } else if (name == u"format") {
        if (has("frameDuration"))
            offerRate(rateFromFrameDuration(attribute("frameDuration")));
    } else if (name == u"project") {
        if (!m_projectName && has("name"))
            m_projectName = attribute("name").toString();
    } else if (name == u"media") {
        node = Node{.kind = Kind::Media};
        node->id = attribute("id").toString();
    } else if (name == u"sequence") {
        node = Node{.kind = Kind::Sequence};
        node->tcStart = seconds(attribute("tcStart")).value_or(0);
        if (attribute("tcFormat") == u"DF")
            m_rate.dropFrame = true;
    } else if (name == u"multicam") {
        node = Node{.kind = Kind::Multicam};
    } else if (name == u"mc-angle") {
        node = Node{.kind = Kind::Angle};
        node->id = attribute("angleID").toString();
    } else if (name == u"mc-source") {
        // The set is created even for a source that is switched off, so a clip whose sources are
        // all off plays no angle, while one without any source entry plays them all.
        Node &clip = m_nodes[container];
        if (!clip.activeAngles)
            clip.activeAngles.emplace();
        if (attribute("srcEnable") != u"none")
            clip.activeAngles->insert(attribute("angleID").toString());
    } else if (name == u"timept") {
        // The element around the points makes no node, so container is the clip itself. One
        // unreadable point discards the clip, as a map with a gap would place its contents at
        // wrong times.
        const auto time = seconds(attribute("time"));
        const auto value = seconds(attribute("value"));
        if (time && value)
            m_nodes[container].timeMap.append(TimePoint{*time, *value});
        else
            m_nodes[container].timedValid = false;
    } else if (name == u"conform-rate") {
        if (attribute("scaleEnabled") != u"0") {
            m_nodes[container].conformedFrom = FrameRate::fromText(attribute("srcFrameRate"));
        }
    } else if (name == u"audition") {
        node = Node{.kind = Kind::Audition};
    } else if (has("offset") || isClipElement(name)) {
        // Every element with an offset (clips, gaps, titles, storylines) sits at that offset in its
        // parent's time; its contents and connected clips sit in its own, which begins at "start".
        node = Node{.kind = Kind::Timed};
        node->name = name.toString();
        node->ref = attribute("ref").toString();
        const auto offset = seconds(attribute("offset"));
        const auto start = seconds(attribute("start"));
        node->offset = offset.value_or(0);
        node->start = start.value_or(0);
        // An absent attribute counts as zero and is valid; one that cannot be read makes place()
        // skip the clip with everything inside it.
        node->timedValid = offset && start;
        if (has("duration")) {
            const auto duration = seconds(attribute("duration"));
            node->timedValid = node->timedValid && duration;
            node->duration = duration.value_or(0);
        }
        node->onLane = has("lane") && attribute("lane") != u"0";
        node->enabled = attribute("enabled") != u"0";
    }
    if (!node) {
        // An element without a node pushes its container again: m_open holds one entry per open
        // element, so endElement() can pop without knowing which it was, and children attach to
        // the nearest real node.
        m_open.append(container);
        return;
    }
    const qsizetype at = m_nodes.size();
    m_nodes.append(std::move(*node));
    // Looked up by index after the append, which may move the nodes in memory.
    m_nodes[container].children.append(at);
    if (m_nodes.at(at).kind == Kind::Media && !m_nodes.at(at).id.isEmpty() && !m_media.contains(m_nodes.at(at).id))
        m_media.insert(m_nodes.at(at).id, at);
    m_open.append(at);
}

void FCPXMLTimelineParser::endElement()
{
    if (m_open.isEmpty())
        return;
    if (m_assetDepth == m_open.size()) {
        m_assetDepth = -1;
        m_currentAssetId.clear();
    }
    m_open.removeLast();
}

// Places one node: parent takes a span in the parent's time and appends the project times at which
// it shows, none or several. The transforms capture their parents by reference, so they are valid
// only during this descent and must not be stored.
void FCPXMLTimelineParser::place(qsizetype index, const Transform &parent)
{
    const Node &node = m_nodes.at(index);
    switch (node.kind) {
    case Kind::Media:
        return; // plays only through the clips that use it
    case Kind::Audition:
        // The picked clip is the first; the alternatives do not play.
        for (const qsizetype child : node.children) {
            if (m_nodes.at(child).kind == Kind::Timed) {
                place(child, parent);
                return;
            }
        }
        return;
    case Kind::Sequence: {
        // A project plays from its start.
        const long double from = node.tcStart;
        // Cuts what lies before tcStart without moving the rest: with a tcStart of 3600 s, a clip
        // at offset 3600 s keeps that time, so frame numbers include the starting timecode.
        placeChildren(index, [&parent, from](const Span &span, QList<Span> &out) {
            if (std::max(span.first, from) < span.second)
                parent(Span{std::max(span.first, from), span.second}, out);
        }, {});
        return;
    }
    case Kind::Root:
    case Kind::Other:
    case Kind::Multicam:
    case Kind::Angle:
        placeChildren(index, parent, {});
        return;
    case Kind::Timed:
        break;
    }
    // The limit bounds the work: compounds used twice at each of ten nested levels already mean
    // 1024 placements of the innermost one.
    if (!node.enabled || !node.timedValid || ++m_placements > maxPlacements)
        return;
    const long double offset = node.offset;
    const long double start = node.start;
    // Own time to parent time: with start 10 and offset 3, own time 12 becomes 5.
    const Transform connected = [&parent, offset, start](const Span &span, QList<Span> &out) {
        parent(Span{span.first - start + offset, span.second - start + offset}, out);
    };
    QList<std::pair<long double, long double>> map;
    for (const TimePoint &point : node.timeMap)
        map.append({point.time, point.value});
    if (map.isEmpty() && node.conformedFrom) {
        // One source frame a timeline frame: a second of the clip shows rate ÷ source rate
        // seconds of its contents.
        const long double scale = static_cast<long double>(m_rate.numerator) * node.conformedFrom->denominator
            / (static_cast<long double>(m_rate.denominator) * node.conformedFrom->numerator);
        // On a 25 fps timeline, 24 fps material advances 25/24 seconds per second. Two points one
        // second apart are enough, as the line continues past both.
        map = {{start, start}, {start + 1, start + scale}};
    }
    const std::optional<Span> window =
        node.duration ? std::optional(Span{start, start + *node.duration}) : std::nullopt;
    const Transform contents = [&connected, map, window](const Span &span, QList<Span> &out) {
        // Retimed first and trimmed second, since the window is in the clip's own time. With start
        // 10, duration 4, offset 3 and no map, contents at 12 to 20 are cut to 12 to 14 and reach
        // the parent as 5 to 7.
        for (Span time : clipTimesShowing(span, map)) {
            if (window) {
                time.first = std::max(time.first, window->first);
                time.second = std::min(time.second, window->second);
            }
            if (time.first < time.second)
                connected(time, out);
        }
    };
    placeChildren(index, contents, connected);
    // A title or generator refers to an effect, which is no media.
    if (node.ref.isEmpty() || !isClipElement(node.name))
        return;
    if (m_media.contains(node.ref))
        placeMedia(node.ref, node, contents);
    if (!node.duration)
        return;
    QList<Span> spans;
    parent(Span{offset, offset + *node.duration}, spans);
    for (const Span &span : std::as_const(spans)) {
        // kEdge keeps rounding from losing a frame: 119.9999999999 counts as 120, where a plain
        // floor gives 119.
        const long double first = std::floor(span.first * m_rate.numerator / m_rate.denominator + kEdge);
        const long double second = std::floor(span.second * m_rate.numerator / m_rate.denominator + kEdge);
        // The negated test also refuses NaN. The limits come before the casts, as converting a
        // value outside 64 bits is undefined.
        if (!(second - first >= 1) || std::abs(first) > kFrameLimit || std::abs(second) > kFrameLimit)
            continue;
        m_usages[node.ref].append(FrameRange{qint64(first), qint64(second)});
    }
}

// contents applies the parent's trimming and retiming, connected only its shift from start to
// offset. An empty connected marks a parent without that distinction, so everything goes through
// contents.
void FCPXMLTimelineParser::placeChildren(qsizetype index, const Transform &contents, const Transform &connected)
{
    const Node &node = m_nodes.at(index);
    // A sync clip's lanes are its own components, as are a clip's video and audio; other clips on
    // a lane are connected to their parent.
    const bool allContents = !connected || node.name == u"sync-clip";
    for (const qsizetype child : node.children) {
        const Node &inner = m_nodes.at(child);
        const bool isConnected = !allContents && inner.onLane && inner.name != u"video" && inner.name != u"audio";
        place(child, isConnected ? connected : contents);
    }
}

void FCPXMLTimelineParser::placeMedia(const QString &id, const Node &clip, const Transform &contents)
{
    if (m_mediaInUse.contains(id))
        return; // a compound that holds itself
    // The set holds the compounds on the current path down. The entry is taken out at the end, so
    // one compound used twice side by side is placed both times.
    m_mediaInUse.insert(id);
    const Node &media = m_nodes.at(m_media.value(id));
    for (const qsizetype child : media.children) {
        const Node &inner = m_nodes.at(child);
        if (inner.kind == Kind::Sequence) {
            // Goes past place() and so past its cut at tcStart: here the clip's own start and
            // duration choose what plays.
            placeChildren(child, contents, {});
        } else if (inner.kind == Kind::Multicam) {
            // Only the angles the clip makes active play; a clip that names none shows them all.
            for (const qsizetype angle : inner.children) {
                if (m_nodes.at(angle).kind == Kind::Angle
                    && (!clip.activeAngles || clip.activeAngles->contains(m_nodes.at(angle).id)))
                    placeChildren(angle, contents, {});
            }
        }
    }
    m_mediaInUse.remove(id);
}

TimelineParseResult FCPXMLTimelineParser::result()
{
    // Only NTSC rates count timecodes with dropped frame numbers.
    if (m_rate.denominator != 1001 || m_rate.timebase() % 30 != 0)
        m_rate.dropFrame = false;
    const Transform project = [](const Span &span, QList<Span> &out) {
        if (std::max(span.first, 0.0L) < span.second)
            out.append(Span{std::max(span.first, 0.0L), span.second});
    };
    m_usages.clear();
    m_placements = 0;
    // Needs the final m_rate, as both conforming and the frame numbers are computed from it.
    place(0, project);
    TimelineParseResult parsed;
    parsed.files.reserve(m_assetOrder.size());
    for (const QString &id : m_assetOrder) {
        const Asset &asset = m_assets.value(id);
        parsed.files.append(TimelineFile{id, asset.name, asset.path});
    }
    parsed.clipUsages = m_usages;
    parsed.setRate(m_rate);
    SameFileIds::merge(parsed);
    return parsed;
}
