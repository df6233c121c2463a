#include "core/timeline/FCPXMLTimelineParser.h"

#include "core/base/PercentDecoding.h"
#include "core/timeline/PathText.h"
#include "core/timeline/TimelineXmlRead.h"


#include <algorithm>
#include <array>
#include <limits>

namespace {

const std::array<QLatin1String, 6> kClipElements{QLatin1String("asset-clip"), QLatin1String("clip"),
                                                 QLatin1String("ref-clip"),   QLatin1String("mc-clip"),
                                                 QLatin1String("sync-clip"),  QLatin1String("video")};

bool isClipElement(QStringView name)
{
    return std::any_of(kClipElements.cbegin(), kClipElements.cend(), [name](QLatin1String clip) { return name == clip; });
}

std::optional<qint64> integerValue(QStringView text)
{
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

} // namespace

FCPXMLTimelineParser::FCPXMLTimelineParser(QString path)
    : m_path(std::move(path))
{
}

std::optional<qint64> FCPXMLTimelineParser::parseFCPXMLTime(QStringView text, qint64 fps)
{
    const Fraction fraction = fractionOf(text);
    if (isOversizedInteger(fraction.numerator) || isOversizedInteger(fraction.denominator))
        return std::nullopt;
    const qint64 numerator = integerValue(fraction.numerator).value_or(0);
    qint64 product = 0;
    if (__builtin_mul_overflow(numerator, fps, &product))
        return std::nullopt;
    if (!fraction.hasSlash || fraction.denominator.isEmpty())
        return product;
    const qint64 denominator = integerValue(fraction.denominator).value_or(1);
    if (denominator == 0 || (denominator == -1 && product == std::numeric_limits<qint64>::min()))
        return std::nullopt;
    return product / denominator;
}

std::optional<qint64> FCPXMLTimelineParser::rateFromFrameDuration(QStringView text)
{
    const Fraction fraction = fractionOf(text);
    if (!fraction.hasSlash)
        return std::nullopt;
    const qint64 numerator = integerValue(fraction.numerator).value_or(1);
    const qint64 denominator = integerValue(fraction.denominator).value_or(24000);
    if (numerator < 1 || denominator / numerator < 1 || denominator / numerator > TimelineParseResult::maxFps)
        return std::nullopt;
    return denominator / numerator;
}

std::optional<qint64> FCPXMLTimelineParser::rateFromAssetDuration(QStringView text)
{
    const Fraction fraction = fractionOf(text);
    if (!fraction.hasSlash)
        return std::nullopt;
    const qint64 numerator = integerValue(fraction.numerator).value_or(1);
    const std::optional<qint64> denominator = integerValue(fraction.denominator);
    if (!denominator || *denominator < 1 || numerator < 1)
        return std::nullopt;
    const qint64 rate = *denominator / numerator;
    if (rate < 1 || rate > 119)
        return std::nullopt;
    return rate;
}

TimelineParseResult FCPXMLTimelineParser::parse()
{
    m_readError = TimelineXmlRead::read(m_path, [this](QXmlStreamReader &reader, QXmlStreamReader::TokenType token) {
        if (token == QXmlStreamReader::StartElement) {
            if (m_frames.size() >= maxDepth) {
                reader.raiseError(QStringLiteral("nested deeper than %1 levels").arg(maxDepth));
                return;
            }
            startElement(reader.qualifiedName(), reader.attributes());
        } else if (token == QXmlStreamReader::EndElement) {
            endElement(reader.qualifiedName());
        }
    });
    if (m_readError && m_readError->line == 0)
        return TimelineParseResult{}; // not opened
    return result();
}

void FCPXMLTimelineParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    Frame frame;
    frame.origin = m_frames.isEmpty() ? 0 : m_frames.last().origin;
    frame.originValid = m_frames.isEmpty() || m_frames.last().originValid;
    if (name == u"asset") {
        const QString id = attributes.value(QLatin1String("id")).toString();
        const QString assetName = attributes.value(QLatin1String("name")).toString();
        const QString src = attributes.value(QLatin1String("src")).toString();
        if (!id.isEmpty() && !assetName.isEmpty()) {
            if (!m_assets.contains(id))
                m_assetOrder.append(id);
            m_assets.insert(id, Asset{assetName, PercentDecoding::decodedOrAsWritten(src)});
        }
        m_currentAssetId = id;
        m_assetDepth = m_frames.size() + 1;
        if (!m_foundFPS && attributes.hasAttribute(QLatin1String("duration"))) {
            if (const auto rate = rateFromAssetDuration(attributes.value(QLatin1String("duration")))) {
                m_fps = *rate;
                m_foundFPS = true;
            }
        }
    } else if (name == u"media-rep" && m_assetDepth == qint64(m_frames.size())) {
        // FCPXML 1.9 and later keep an asset's file in this child rather than in "src".
        const auto asset = m_assets.find(m_currentAssetId);
        if (asset != m_assets.end() && asset->path.isEmpty()
            && attributes.value(QLatin1String("kind")) == u"original-media") {
            asset->path = PercentDecoding::decodedOrAsWritten(attributes.value(QLatin1String("src")).toString());
        }
    } else if (name == u"media" && m_mediaDepth < 0) {
        // A compound or multicam clip's contents, in its own time until a clip in a project uses it.
        m_mediaId = attributes.value(QLatin1String("id")).toString();
        m_mediaDepth = m_frames.size() + 1;
        if (!m_mediaContents.contains(m_mediaId))
            m_mediaOrder.append(m_mediaId);
        m_mediaContents[m_mediaId];
    } else if (name == u"project") {
        if (!m_projectName && attributes.hasAttribute(QLatin1String("name")))
            m_projectName = attributes.value(QLatin1String("name")).toString();
    } else if (name == u"format") {
        if (!m_foundFPS && attributes.hasAttribute(QLatin1String("frameDuration"))) {
            if (const auto rate = rateFromFrameDuration(attributes.value(QLatin1String("frameDuration")))) {
                m_fps = *rate;
                m_foundFPS = true;
            }
        }
    }
    // Every element with an offset (clips, gaps, titles, secondary storylines) sits at that offset
    // in its parent's time, and its children sit in its own, which begins at its start. An
    // audition's alternatives sit where the audition does, each at its own offset.
    std::optional<qint64> position;
    bool timed = false;
    if (attributes.hasAttribute(QLatin1String("offset")) && name != u"audition") {
        timed = true;
        const auto offset = parseFCPXMLTime(attributes.value(QLatin1String("offset")), m_fps);
        const auto start = parseFCPXMLTime(attributes.value(QLatin1String("start")), m_fps);
        qint64 placed = 0;
        qint64 origin = 0;
        if (offset && start && frame.originValid && !__builtin_add_overflow(frame.origin, *offset, &placed)
            && !__builtin_sub_overflow(placed, *start, &origin)) {
            position = placed;
            frame.origin = origin;
        } else {
            frame.originValid = false;
        }
    }
    if (isClipElement(name)) {
        const QString ref = attributes.value(QLatin1String("ref")).toString();
        if (!ref.isEmpty()) {
            qint64 at = frame.originValid && !timed ? frame.origin : position.value_or(0);
            const auto duration = parseFCPXMLTime(attributes.value(QLatin1String("duration")), m_fps);
            frame.clip = ClipState{ref, at, duration.value_or(0), duration && (timed ? position.has_value() : frame.originValid),
                                   frame.origin};
        }
    }
    m_frames.append(frame);
}

void FCPXMLTimelineParser::endElement(QStringView name)
{
    if (m_frames.isEmpty())
        return;
    const Frame frame = m_frames.takeLast();
    const qint64 depth = m_frames.size() + 1;
    if (name == u"asset" && m_assetDepth == depth) {
        m_assetDepth = -1;
        m_currentAssetId.clear();
    }
    if (name == u"media" && m_mediaDepth == depth) {
        m_mediaDepth = -1;
        m_mediaId.clear();
    }
    if (!frame.clip)
        return;
    const ClipState &clip = *frame.clip;
    qint64 end = 0;
    if (clip.valid && clip.duration >= 1 && !__builtin_add_overflow(clip.offset, clip.duration, &end))
        usagesHere().append(PlacedUsage{clip.ref, FrameRange{clip.offset, end}});
    // The first clip that uses a compound or multicam resource places its contents on its own
    // time; a resource used again is not counted again, so a file's usages stay as many.
    const auto contents = m_mediaContents.find(clip.ref);
    if (contents == m_mediaContents.end() || contents->placed || (m_mediaDepth > 0 && m_mediaId == clip.ref))
        return;
    contents->placed = true;
    const QList<PlacedUsage> placedContents = contents->usages;
    QList<PlacedUsage> &target = usagesHere();
    for (const PlacedUsage &usage : placedContents) {
        qint64 from = 0;
        qint64 to = 0;
        if (clip.valid && !__builtin_add_overflow(usage.range.first, clip.childOrigin, &from)
            && !__builtin_add_overflow(usage.range.second, clip.childOrigin, &to))
            target.append(PlacedUsage{usage.ref, FrameRange{from, to}});
        else
            target.append(usage);
    }
}

QList<FCPXMLTimelineParser::PlacedUsage> &FCPXMLTimelineParser::usagesHere()
{
    if (m_mediaDepth > 0)
        return m_mediaContents[m_mediaId].usages;
    return m_projectUsages;
}

TimelineParseResult FCPXMLTimelineParser::result() const
{
    TimelineParseResult parsed;
    parsed.files.reserve(m_assetOrder.size());
    for (const QString &id : m_assetOrder) {
        const Asset &asset = m_assets.value(id);
        parsed.files.append(TimelineFile{id, asset.name, asset.path});
    }
    for (const PlacedUsage &usage : m_projectUsages)
        parsed.clipUsages[usage.ref].append(usage.range);
    // Contents of a resource that no clip uses stay in its own time.
    for (const QString &id : m_mediaOrder) {
        const MediaContents contents = m_mediaContents.value(id);
        if (contents.placed)
            continue;
        for (const PlacedUsage &usage : contents.usages)
            parsed.clipUsages[usage.ref].append(usage.range);
    }
    parsed.fps = m_fps;
    return parsed;
}
