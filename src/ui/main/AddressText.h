#pragma once

#include <QString>

// The address field's text rule.
namespace AddressText {

// What the field keeps of a new text: line feeds and carriage returns are deleted wherever they
// stand (pasted lines join with nothing between them), then blanks are trimmed from both ends;
// blanks inside stay.
QString normalizeField(const QString &text);

} // namespace AddressText
