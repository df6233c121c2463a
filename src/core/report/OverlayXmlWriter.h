#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>

#include <utility>

// The overlay timelines' XML, written through QXmlStreamWriter (which escapes every text and
// attribute) in the layout the editing programs' own exports have: each element on a line of its
// own after a fixed count of blanks. Apostrophes in text are written as "&apos;", as before.
class OverlayXmlWriter
{
public:
    using Attributes = QList<std::pair<QString, QString>>;

    // The XML declaration and the document type line ("<!DOCTYPE fcpxml>").
    explicit OverlayXmlWriter(const QString &doctype);

    void start(int blanks, const QString &name, const Attributes &attributes = {});
    // Ends the element started last, on a line of its own after as many blanks as its start.
    void end();
    void empty(int blanks, const QString &name, const Attributes &attributes);
    // <name attributes...>text</name> on one line.
    void text(int blanks, const QString &name, const QString &text, const Attributes &attributes = {});

    // A line with nothing on it, where a list of elements is empty.
    void emptyLine();

    // The document, every element still open ended, without a line feed after its last line.
    QString finish();

private:
    void line(int blanks);
    void attributes(const Attributes &attributes);

    QByteArray m_bytes;
    QBuffer m_buffer;
    QXmlStreamWriter m_writer;
    QList<int> m_openBlanks;
};
