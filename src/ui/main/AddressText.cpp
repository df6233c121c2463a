/*
 * Reduces pasted text to one line: "ab\r\ncd " becomes "abcd".
 */
#include "ui/main/AddressText.h"

namespace AddressText {

QString normalizeField(const QString &text)
{
    QString joined = text;
    joined.remove(QLatin1Char('\n'));
    joined.remove(QLatin1Char('\r'));
    return joined.trimmed();
}

} // namespace AddressText
