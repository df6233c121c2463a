#pragma once

#include "core/attribution/AttributionFormatType.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the template editor reads a credit template for display: the braced names it holds, its
// parts (token, literal, line break) and the rows those parts make. The filling itself is
// apply()'s; these readings never reject a template, however its braces stand. Pure functions:
// any thread.
namespace AttributionFormatter {

// A template's parts, in order. A line-break part is exactly "\n"; a token part begins with "{" and
// ends with "}"; anything else is literal.
using TemplateParts = QStringList;
using TemplateRows = QList<TemplateParts>;

// The names in braces, in order and with duplicates, a trailing "?" dropped. A "{" inside an open
// token starts the name afresh; "{}" gives the empty name; a token never closed gives nothing.
QStringList parsedTokenNames(const QString &format);

// The template cut into parts; an empty template has none.
TemplateParts parseParts(const QString &format);

// The runs of parts between line breaks: always at least one row, which may be empty.
TemplateRows splitIntoRows(const TemplateParts &parts);

bool isLineBreakPart(const QString &part);
bool isTokenPart(const QString &part);
// The name a token part stands for: the text between its braces without a trailing "?".
QString tokenPartName(const QString &part);

// The fields the settings offer for insertion into the type's template, in their order.
QStringList offeredFields(FormatType type);

// Whether the template names the field in braces, required or optional.
bool usesField(const QString &format, const QString &field);

} // namespace AttributionFormatter
