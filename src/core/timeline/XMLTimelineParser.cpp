#include "XMLTimelineParser.h"

#include "TimelineXmlRead.h"
#include "base/PercentDecoding.h"


namespace {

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
            m_currentText.append(reader.text());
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
    if (name == u"clipitem") {
        m_clipDepth = m_depth;
        m_currentClipFileId.clear();
        m_clipStart = -1;
        m_clipEnd = -1;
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
        // A clip item at a transition has no start or end and so no usage. An outer clip item
        // whose nested sequence opened clip items of its own finds none open and gives none.
        if (!m_currentClipFileId.isEmpty() && m_clipStart >= 0 && m_clipEnd >= 0)
            m_clipUsages[m_currentClipFileId].append(FrameRange{m_clipStart, m_clipEnd});
        m_clipDepth = -1;
    } else if (name == u"start" && m_clipDepth > 0 && m_depth == m_clipDepth + 1) {
        m_clipStart = integerValue(text).value_or(-1);
    } else if (name == u"end" && m_clipDepth > 0 && m_depth == m_clipDepth + 1) {
        m_clipEnd = integerValue(text).value_or(-1);
    }
    // The first positive timebase in the document is the sequence's rate; its ntsc flag is not
    // read, so 29.97 reads as 30.
    if (!m_foundFPS && name == u"timebase") {
        if (const auto rate = integerValue(text); rate && *rate > 0) {
            m_fps = *rate;
            m_foundFPS = true;
        }
    }
    --m_depth;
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
