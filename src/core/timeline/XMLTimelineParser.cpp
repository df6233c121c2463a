#include "core/timeline/XMLTimelineParser.h"

#include "core/base/PercentDecoding.h"
#include "core/timeline/SameFileIds.h"
#include "core/timeline/TimelineXmlRead.h"

#include <algorithm>
#include <limits>

namespace {

// An edge that is no integer; -1 is the edge under a transition.
constexpr qint64 kUnreadable = -2;

// A decimal integer with an optional sign that fits 64 bits.
std::optional<qint64> integerValue(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

XMLTimelineParser::XMLTimelineParser(QString path)
    : m_path(std::move(path))
{
}

TimelineParseResult XMLTimelineParser::parse()
{
    // Prefixes are part of the names compared. A reference to an external entity arrives as an
    // unresolved reference, which is passed over.
    m_readError = TimelineXmlRead::read(m_path, [this](QXmlStreamReader &reader, QXmlStreamReader::TokenType token) {
        switch (token) {
        case QXmlStreamReader::StartElement:
            startElement(reader.qualifiedName(), reader.attributes());
            break;
        case QXmlStreamReader::Characters:
            // Only short texts are read (names, paths, frame numbers): a huge text node is not
            // copied past the bound.
            if (m_currentText.size() < maxTextLength)
                m_currentText.append(reader.text().first(std::min(reader.text().size(), maxTextLength - m_currentText.size())));
            break;
        case QXmlStreamReader::EndElement:
            endElement(reader.qualifiedName());
            break;
        default:
            break;
        }
    });
    if (m_readError && m_readError->line == 0)
        return TimelineParseResult{}; // not opened
    return result();
}

void XMLTimelineParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    ++m_depth;
    m_currentText.resize(0);
    if (name == u"track") {
        m_tracks.append(Track{m_depth, ++m_trackCount, std::nullopt, std::nullopt});
        return;
    }
    if (name == u"rate" && m_rateDepth < 0) {
        m_rateDepth = m_depth;
        m_rateTimebase.reset();
        m_rateNtsc = false;
        return;
    }
    const bool trackItem = !m_tracks.isEmpty() && m_depth == m_tracks.last().depth + 1;
    if (trackItem && name != u"transitionitem") {
        // The item after a clip whose end lies under a transition is no transition: the end comes
        // from the clip's own length.
        settlePendingEnd(std::nullopt);
    }
    if (name == u"clipitem") {
        m_clips.append(ClipItem{.depth = m_depth, .sequence = m_sequences.isEmpty() ? QString() : m_sequences.last().key});
        return;
    }
    if (name == u"sequence") {
        QString key = attributes.value(QStringLiteral("id")).toString();
        if (key.isEmpty())
            key = QStringLiteral("#%1").arg(++m_unnamedSequences);
        // The clip item it lies directly in shows it; the first one outside any clip item is
        // the timeline itself.
        if (!m_clips.isEmpty() && m_depth == m_clips.last().depth + 1)
            m_clips.last().nested = key;
        else if (m_clips.isEmpty() && m_mainSequences.isEmpty())
            m_mainSequences.append(key);
        m_sequences.append(OpenSequence{m_depth, key});
        return;
    }
    if (name == u"transitionitem" && trackItem) {
        m_transitionDepth = m_depth;
        m_transitionStart = -1;
        m_transitionEnd = -1;
        return;
    }
    if (name == u"file" && attributes.hasAttribute(QStringLiteral("id"))) {
        const QString id = attributes.value(QStringLiteral("id")).toString();
        // Only a file element directly inside the open clip item names the clip's file.
        if (!m_clips.isEmpty() && m_depth == m_clips.last().depth + 1)
            m_clips.last().fileId = id;
        m_fileDefDepth = m_depth;
        m_currentFileId = id;
        m_currentFileName.clear();
        m_currentFilePath.clear();
    }
}

void XMLTimelineParser::endElement(QStringView name)
{
    const QStringView text = QStringView(m_currentText).trimmed();
    ClipItem *clip = !m_clips.isEmpty() && m_depth == m_clips.last().depth + 1 ? &m_clips.last() : nullptr;
    if (name == u"file" && m_fileDefDepth > 0) {
        // A file element that only refers to an earlier definition has no name: it changes nothing.
        if (!m_currentFileId.isEmpty() && !m_currentFileName.isEmpty()) {
            if (!m_files.contains(m_currentFileId))
                m_fileOrder.append(m_currentFileId);
            m_files.insert(m_currentFileId, FileDefinition{m_currentFileName, m_currentFilePath});
        }
        m_fileDefDepth = -1;
        m_currentFileId.clear();
    } else if (name == u"name" && m_fileDefDepth > 0 && m_depth == m_fileDefDepth + 1) {
        m_currentFileName = text.toString();
    } else if (name == u"pathurl" && m_fileDefDepth > 0 && m_depth == m_fileDefDepth + 1) {
        m_currentFilePath = PercentDecoding::decodedOrAsWritten(text.toString());
    } else if (name == u"clipitem" && !m_clips.isEmpty() && m_depth == m_clips.last().depth) {
        endClipItem();
        m_clips.removeLast();
    } else if (name == u"sequence" && !m_sequences.isEmpty() && m_depth == m_sequences.last().depth) {
        m_sequences.removeLast();
    } else if (name == u"transitionitem" && m_depth == m_transitionDepth) {
        m_transitionDepth = -1;
        const std::optional<FrameRange> transition =
            m_transitionStart >= 0 && m_transitionEnd >= 0 ? std::optional(FrameRange{m_transitionStart, m_transitionEnd})
                                                           : std::nullopt;
        settlePendingEnd(transition);
        if (!m_tracks.isEmpty())
            m_tracks.last().previousTransition = transition;
    } else if (name == u"track" && !m_tracks.isEmpty() && m_depth == m_tracks.last().depth) {
        settlePendingEnd(std::nullopt);
        m_tracks.removeLast();
    } else if (name == u"enabled" && !m_tracks.isEmpty() && m_depth == m_tracks.last().depth + 1) {
        // Written after the track's items.
        if (text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            m_disabledTracks.insert(m_tracks.last().serial);
    } else if (clip) {
        // Only -1 marks an edge under a transition; another negative or unreadable edge gives the
        // clip no usage.
        if (name == u"start")
            clip->start = integerValue(text).value_or(kUnreadable);
        else if (name == u"end")
            clip->end = integerValue(text).value_or(kUnreadable);
        else if (name == u"in")
            clip->in = integerValue(text).value_or(-1);
        else if (name == u"out")
            clip->out = integerValue(text).value_or(-1);
        else if (name == u"enabled")
            clip->enabled = text.compare(u"FALSE", Qt::CaseInsensitive) != 0;
    } else if (m_transitionDepth > 0 && m_depth == m_transitionDepth + 1) {
        if (name == u"start")
            m_transitionStart = integerValue(text).value_or(-1);
        else if (name == u"end")
            m_transitionEnd = integerValue(text).value_or(-1);
    }
    // The first rate from 1 to maxFps in the document is the sequence's: its timebase, with its
    // NTSC flag making 30 into 30000/1001.
    if (m_rateDepth > 0 && m_depth == m_rateDepth + 1) {
        if (name == u"timebase")
            m_rateTimebase = integerValue(text);
        else if (name == u"ntsc")
            m_rateNtsc = text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
    }
    if (!m_foundFPS) {
        std::optional<FrameRate> rate;
        if (name == u"rate" && m_depth == m_rateDepth && m_rateTimebase)
            rate = FrameRate::fromTimebase(*m_rateTimebase, m_rateNtsc);
        else if (name == u"timebase" && m_rateDepth < 0)
            rate = FrameRate::fromTimebase(integerValue(text).value_or(0));
        if (rate) {
            m_rate.numerator = rate->numerator;
            m_rate.denominator = rate->denominator;
            m_foundFPS = true;
        }
    }
    if (name == u"rate" && m_depth == m_rateDepth)
        m_rateDepth = -1;
    if (name == u"displayformat" && !m_dropFrameSeen) {
        m_dropFrameSeen = true;
        m_rate.dropFrame = text == u"DF";
    }
    --m_depth;
}

std::optional<qint64> XMLTimelineParser::clipLength() const
{
    const ClipItem &clip = m_clips.last();
    qint64 length = 0;
    if (clip.in < 0 || clip.out < clip.in || __builtin_sub_overflow(clip.out, clip.in, &length))
        return std::nullopt;
    return length;
}

void XMLTimelineParser::addUse(const Use &use)
{
    m_uses[m_clips.isEmpty() ? QString() : m_clips.last().sequence].append(use);
}

void XMLTimelineParser::endClipItem()
{
    const ClipItem &clip = m_clips.last();
    if ((clip.fileId.isEmpty() && clip.nested.isEmpty()) || clip.start < -1 || clip.end < -1 || !clip.enabled)
        return;
    Track *track = m_tracks.isEmpty() || clip.depth != m_tracks.last().depth + 1 ? nullptr : &m_tracks.last();
    Use use{clip.nested.isEmpty() ? clip.fileId : QString(), clip.nested, 0, 0, std::max<qint64>(clip.in, 0),
            track ? track->serial : -1};
    // An edge under a transition is written as -1: the clip shows from the start of the transition
    // before it, or until the end of the one after it; without one, its own length gives the edge.
    qint64 start = clip.start;
    if (start < 0 && track && track->previousTransition)
        start = track->previousTransition->first;
    if (track)
        track->previousTransition.reset();
    const std::optional<qint64> length = clipLength();
    if (start < 0 && clip.end >= 0 && length && clip.end - *length >= 0)
        start = clip.end - *length;
    if (start < 0)
        return;
    use.start = start;
    if (clip.end >= 0) {
        use.end = clip.end;
        addUse(use);
        return;
    }
    std::optional<qint64> fromLength;
    qint64 end = 0;
    if (length && !__builtin_add_overflow(start, *length, &end))
        fromLength = end;
    if (track) {
        track->pendingEnd = PendingClip{use, fromLength};
    } else if (fromLength) {
        use.end = *fromLength;
        addUse(use);
    }
}

void XMLTimelineParser::settlePendingEnd(const std::optional<FrameRange> &nextTransition)
{
    if (m_tracks.isEmpty() || !m_tracks.last().pendingEnd)
        return;
    PendingClip pending = *m_tracks.last().pendingEnd;
    m_tracks.last().pendingEnd.reset();
    const std::optional<qint64> end = nextTransition ? std::optional(nextTransition->second) : pending.endFromLength;
    if (!end)
        return;
    pending.use.end = *end;
    // The track's clip items lie in the sequence the track does.
    m_uses[m_sequences.isEmpty() ? QString() : m_sequences.last().key].append(pending.use);
}

void XMLTimelineParser::placeSequence(const QString &key, qint64 from, qint64 to, qint64 shift, QSet<QString> &inUse)
{
    if (inUse.contains(key))
        return; // a sequence that shows itself
    inUse.insert(key);
    const QList<Use> uses = m_uses.value(key);
    for (const Use &use : uses) {
        if (++m_placements > maxPlacements)
            break;
        if (m_disabledTracks.contains(use.track))
            continue;
        // Cut to the window that shows this sequence, then moved to where it shows it.
        const qint64 first = std::max(use.start, from);
        const qint64 last = std::min(use.end, to);
        if (!use.sequence.isEmpty()) {
            qint64 innerShift = 0;
            qint64 innerFrom = 0;
            qint64 innerTo = 0;
            // The nested sequence's frame f shows at use.start + f - use.in here.
            if (first >= last || __builtin_sub_overflow(use.start, use.in, &innerShift)
                || __builtin_sub_overflow(first, innerShift, &innerFrom) || __builtin_sub_overflow(last, innerShift, &innerTo)
                || __builtin_add_overflow(innerShift, shift, &innerShift))
                continue;
            placeSequence(use.sequence, innerFrom, innerTo, innerShift, inUse);
            continue;
        }
        qint64 start = 0;
        qint64 end = 0;
        if (__builtin_add_overflow(first, shift, &start) || __builtin_add_overflow(last, shift, &end))
            continue;
        start = std::max<qint64>(start, 0);
        // A clip of the main sequence keeps its range as written; one shown through a nested
        // sequence plays only where the window shows it.
        if (from == std::numeric_limits<qint64>::min() || start < end)
            m_clipUsages[use.file].append(FrameRange{start, end});
    }
    inUse.remove(key);
}

TimelineParseResult XMLTimelineParser::result()
{
    m_clipUsages.clear();
    m_placements = 0;
    QSet<QString> inUse;
    constexpr qint64 kAll = std::numeric_limits<qint64>::max();
    for (const QString &key : QStringList{QString()} + m_mainSequences)
        placeSequence(key, std::numeric_limits<qint64>::min(), kAll, 0, inUse);
    TimelineParseResult parsed;
    parsed.files.reserve(m_fileOrder.size());
    for (const QString &id : m_fileOrder) {
        const FileDefinition &definition = m_files.value(id);
        parsed.files.append(TimelineFile{id, definition.name, definition.path});
    }
    parsed.clipUsages = m_clipUsages;
    if (m_rate.denominator != 1001 || m_rate.timebase() % 30 != 0)
        m_rate.dropFrame = false;
    parsed.setRate(m_rate);
    SameFileIds::merge(parsed);
    return parsed;
}
