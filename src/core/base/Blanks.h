#pragma once

#include <QString>

// Blanks, as the credit templates and the search fields mean them: spaces of any width (the
// Unicode space separators) and tabs, not line breaks. Pure functions, any thread.
namespace Blanks {

bool isBlank(QChar c);

// The text without blanks at either end; line breaks stay.
QString trimmed(const QString &text);

} // namespace Blanks
