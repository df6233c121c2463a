/*
 * Writes an XML document into memory and lays it out by hand, putting a line feed and blanks
 * before each element. Only start() leaves an element open; its indent goes on m_openBlanks, from
 * which end() takes it back, while empty() and text() leave that list alone. finish() closes the
 * buffer, so it must be the last call.
 */
#include "core/report/OverlayXmlWriter.h"

#include "core/report/OverlayTitles.h"

OverlayXmlWriter::OverlayXmlWriter(const QString &doctype)
    : m_buffer(&m_bytes)
{
    m_buffer.open(QIODevice::WriteOnly);
    // On a device, so that the declaration names its encoding.
    m_writer.setDevice(&m_buffer);
    m_writer.writeStartDocument();
    line(0);
    m_writer.writeDTD(doctype);
}

void OverlayXmlWriter::line(int blanks)
{
    m_writer.writeCharacters(QLatin1Char('\n') + QString(blanks, QLatin1Char(' ')));
}

void OverlayXmlWriter::emptyLine()
{
    line(0);
}

void OverlayXmlWriter::attributes(const Attributes &attributes)
{
    for (const auto &[name, value] : attributes)
        m_writer.writeAttribute(name, OverlayTitles::xmlText(value));
}

void OverlayXmlWriter::start(int blanks, const QString &name, const Attributes &attributes)
{
    line(blanks);
    m_writer.writeStartElement(name);
    this->attributes(attributes);
    m_openBlanks.append(blanks);
}

void OverlayXmlWriter::end()
{
    // takeLast() needs a non-empty list, so end() may be called only while an element begun with
    // start() is open.
    line(m_openBlanks.takeLast());
    m_writer.writeEndElement();
}

void OverlayXmlWriter::empty(int blanks, const QString &name, const Attributes &attributes)
{
    line(blanks);
    m_writer.writeEmptyElement(name);
    this->attributes(attributes);
}

void OverlayXmlWriter::text(int blanks, const QString &name, const QString &text, const Attributes &attributes)
{
    line(blanks);
    m_writer.writeStartElement(name);
    this->attributes(attributes);
    // Splitting at apostrophes lets each be written as an entity reference between two pieces:
    // "it's" gives "it", the reference, then "s". An empty text still yields one empty piece, so
    // the loop runs once.
    const QStringList parts = OverlayTitles::xmlText(text).split(QLatin1Char('\''));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            m_writer.writeEntityReference(QStringLiteral("apos"));
        // Even when empty: the element stays "<name></name>", never "<name/>".
        m_writer.writeCharacters(parts.at(i));
    }
    m_writer.writeEndElement();
}

QString OverlayXmlWriter::finish()
{
    // Each end() shortens the list, innermost element first, so callers may leave their outer
    // elements open.
    while (!m_openBlanks.isEmpty())
        end();
    m_buffer.close();
    return QString::fromUtf8(m_bytes);
}
