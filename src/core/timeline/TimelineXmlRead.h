#pragma once

#include "core/timeline/PathText.h"
#include "core/timeline/RegularFile.h"
#include "core/timeline/TimelineReadError.h"

#include <QFile>
#include <QXmlStreamReader>

#include <optional>

// The one way the XML timeline readers read their file: token by token through QXmlStreamReader,
// names compared as written (no namespace processing). The reader resolves only entities the
// document declares inside itself, up to its expansion limit; an external entity is never
// fetched. A handler stops the read by raising an error on the reader. Any thread.
namespace TimelineXmlRead {

// The name a read error shows: the path's last component, or the path itself without one.
inline QString shownName(const QString &path)
{
    const QString name = PathText::lastComponent(path);
    return name.isEmpty() ? path : name;
}

// The most bytes that one token (a text, a comment, a tag with its attributes) may span, give or
// take the 64 KiB piece it began in. The reader holds a token whole before handing it over, so a
// longer one ends the read rather than being held: no editor writes one, and a file made to hold
// one would take gigabytes.
inline constexpr qint64 maxTokenBytes = 16 << 20;

// Deeper element nesting than any editor writes; a document past it is not read further, so that
// a file made of nothing but opening tags cannot make the readers' per-element state grow.
inline constexpr qint64 maxDepth = 512;

// Hands every token of `path` to `onToken(reader, tokenType)`. Gives why the file could not be
// read whole: "can't open NAME", "NAME is not well-formed xml (line L, column C)", or "NAME is
// REASON (line L)" for a handler's refusal, a token past maxTokenBytes or nesting past maxDepth,
// REASON being its error text; what was handed over before the error stands. A template, so that the per-token call is
// inlined.
template<typename OnToken>
std::optional<TimelineReadError> read(const QString &path, OnToken &&onToken)
{
    constexpr qint64 kPieceBytes = 64 * 1024;
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return TimelineReadError{QStringLiteral("can't open %1").arg(shownName(path)), 0, 0};
    // Fed a piece at a time, so that what the reader holds is known.
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    qint64 sinceToken = 0;
    qint64 depth = 0;
    while (!reader.atEnd() || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            if (sinceToken > maxTokenBytes) {
                reader.raiseError(QStringLiteral("too large: one text or tag is longer than %1 MiB")
                                      .arg(maxTokenBytes >> 20));
                break;
            }
            const QByteArray piece = file.read(kPieceBytes);
            if (piece.isEmpty())
                break; // the document breaks off
            reader.addData(piece);
            sinceToken += piece.size();
            continue;
        }
        sinceToken = 0;
        if (token == QXmlStreamReader::StartElement && ++depth > maxDepth) {
            reader.raiseError(QStringLiteral("nested deeper than %1 levels").arg(maxDepth));
            break;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
        onToken(reader, token);
    }
    if (!reader.hasError())
        return std::nullopt;
    // A handler's own refusal says why, rather than blaming the document's form.
    if (reader.error() == QXmlStreamReader::CustomError) {
        return TimelineReadError{QStringLiteral("%1 is %2 (line %3)")
                                     .arg(shownName(path), reader.errorString())
                                     .arg(reader.lineNumber()),
                                 reader.lineNumber(), reader.columnNumber()};
    }
    return TimelineReadError{QStringLiteral("%1 is not well-formed xml (line %2, column %3)")
                                 .arg(shownName(path))
                                 .arg(reader.lineNumber())
                                 .arg(reader.columnNumber()),
                             reader.lineNumber(), reader.columnNumber()};
}

} // namespace TimelineXmlRead
