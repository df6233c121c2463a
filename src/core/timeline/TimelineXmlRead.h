#pragma once

#include "PathText.h"
#include "RegularFile.h"
#include "TimelineReadError.h"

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

// Hands every token of `path` to `onToken(reader, tokenType)`. Gives why the file could not be
// read whole: "can't open NAME", "NAME is not well-formed xml (line L, column C)", or "NAME is
// REASON (line L)" for a handler's refusal, REASON being its error text; what was
// handed over before the error stands. A template, so that the per-token call is inlined.
template<typename OnToken>
std::optional<TimelineReadError> read(const QString &path, OnToken &&onToken)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return TimelineReadError{QStringLiteral("can't open %1").arg(shownName(path)), 0, 0};
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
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
