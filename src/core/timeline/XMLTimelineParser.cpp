#include "core/timeline/XMLTimelineParser.h"

#include "core/base/PercentDecoding.h"
#include "core/timeline/TimelineXmlRead.h"

#include <algorithm>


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
        m_tracks.append(Track{m_depth, std::nullopt, std::nullopt});
        return;
    }
    const bool trackItem = !m_tracks.isEmpty() && m_depth == m_tracks.last().depth + 1;
    if (trackItem && name != u"transitionitem") {
        // The item after a clip whose end lies under a transition is no transition: the end comes
        // from the clip's own length.
        settlePendingEnd(std::nullopt);
    }
    if (name == u"clipitem") {
        m_clipDepth = m_depth;
        m_currentClipFileId.clear();
        m_clipStart = -1;
        m_clipEnd = -1;
        m_clipIn = -1;
        m_clipOut = -1;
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
        if (m_clipDepth > 0 && m_depth == m_clipDepth + 1)
            m_currentClipFileId = id;
        m_fileDefDepth = m_depth;
        m_currentFileId = id;
        m_currentFileName.clear();
        m_currentFilePath.clear();
    }
}

void XMLTimelineParser::endElement(QStringView name)
{
    const QStringView text = QStringView(m_currentText).trimmed();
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
    } else if (name == u"clipitem" && m_depth == m_clipDepth) {
        endClipItem();
        m_clipDepth = -1;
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
    } else if (m_clipDepth > 0 && m_depth == m_clipDepth + 1) {
        // Only -1 marks an edge under a transition; another negative or unreadable edge gives the
        // clip no usage.
        if (name == u"start")
            m_clipStart = integerValue(text).value_or(kUnreadable);
        else if (name == u"end")
            m_clipEnd = integerValue(text).value_or(kUnreadable);
        else if (name == u"in")
            m_clipIn = integerValue(text).value_or(-1);
        else if (name == u"out")
            m_clipOut = integerValue(text).value_or(-1);
    } else if (m_transitionDepth > 0 && m_depth == m_transitionDepth + 1) {
        if (name == u"start")
            m_transitionStart = integerValue(text).value_or(-1);
        else if (name == u"end")
            m_transitionEnd = integerValue(text).value_or(-1);
    }
    // The first timebase from 1 to maxFps in the document is the sequence's rate; its ntsc flag is
    // not read, so 29.97 reads as 30.
    if (!m_foundFPS && name == u"timebase") {
        if (const auto rate = integerValue(text); rate && *rate > 0 && *rate <= TimelineParseResult::maxFps) {
            m_fps = *rate;
            m_foundFPS = true;
        }
    }
    --m_depth;
}

std::optional<qint64> XMLTimelineParser::clipLength() const
{
    qint64 length = 0;
    if (m_clipIn < 0 || m_clipOut < m_clipIn || __builtin_sub_overflow(m_clipOut, m_clipIn, &length))
        return std::nullopt;
    return length;
}

void XMLTimelineParser::endClipItem()
{
    // An outer clip item whose nested sequence opened clip items of its own finds none open and
    // gives none.
    if (m_currentClipFileId.isEmpty() || m_clipStart < -1 || m_clipEnd < -1)
        return;
    Track *track = m_tracks.isEmpty() || m_clipDepth != m_tracks.last().depth + 1 ? nullptr : &m_tracks.last();
    // An edge under a transition is written as -1: the clip shows from the start of the transition
    // before it, or until the end of the one after it; without one, its own length gives the edge.
    qint64 start = m_clipStart;
    if (start < 0 && track && track->previousTransition)
        start = track->previousTransition->first;
    if (track)
        track->previousTransition.reset();
    const std::optional<qint64> length = clipLength();
    if (start < 0 && m_clipEnd >= 0 && length && m_clipEnd - *length >= 0)
        start = m_clipEnd - *length;
    if (start < 0)
        return;
    if (m_clipEnd >= 0) {
        m_clipUsages[m_currentClipFileId].append(FrameRange{start, m_clipEnd});
        return;
    }
    std::optional<qint64> fromLength;
    qint64 end = 0;
    if (length && !__builtin_add_overflow(start, *length, &end))
        fromLength = end;
    if (track)
        track->pendingEnd = PendingClip{m_currentClipFileId, start, fromLength};
    else if (fromLength)
        m_clipUsages[m_currentClipFileId].append(FrameRange{start, *fromLength});
}

void XMLTimelineParser::settlePendingEnd(const std::optional<FrameRange> &nextTransition)
{
    if (m_tracks.isEmpty() || !m_tracks.last().pendingEnd)
        return;
    const PendingClip pending = *m_tracks.last().pendingEnd;
    m_tracks.last().pendingEnd.reset();
    const std::optional<qint64> end = nextTransition ? std::optional(nextTransition->second) : pending.endFromLength;
    if (end)
        m_clipUsages[pending.fileId].append(FrameRange{pending.start, *end});
}

TimelineParseResult XMLTimelineParser::result() const
{
    TimelineParseResult parsed;
    parsed.files.reserve(m_fileOrder.size());
    for (const QString &id : m_fileOrder) {
        const FileDefinition &definition = m_files.value(id);
        parsed.files.append(TimelineFile{id, definition.name, definition.path});
    }
    parsed.clipUsages = m_clipUsages;
    parsed.fps = m_fps;
    return parsed;
}
