#pragma once

#include <QList>
#include <QString>

// The named values a credit template is filled with: made from an original-source record, a
// matched source or the settings preview's sample data, and handed to apply() by value.
namespace AttributionFormatter {

// One value a credit template can name, as "{key}" (required) or "{key?}" (optional).
struct Token
{
    QString key;
    QString value;

    friend bool operator==(const Token &, const Token &) = default;
};

// The values a template is filled with, in a fixed order so that filling is repeatable. A key
// that is not in the list leaves its braced name in the credit as typed.
using Tokens = QList<Token>;

// The value under `key`, or the empty text when the list has none.
QString tokenValue(const Tokens &tokens, const QString &key);

} // namespace AttributionFormatter
