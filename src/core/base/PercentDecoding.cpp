/*
 * Turns escapes into raw bytes first and decodes them all together afterwards, because one
 * character may span several escapes: "%C3%A9" is two bytes but one "é".
 */
#include "core/base/PercentDecoding.h"

#include <QByteArray>
#include <QStringDecoder>

namespace PercentDecoding {

namespace {

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> decoded(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        // Both digits must exist before at() reads them: in "a%4", i is 1 and i + 2 equals the
        // size, 3.
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexValue(char16_t(uchar(utf8.at(i + 1))));
        const int low = hexValue(char16_t(uchar(utf8.at(i + 2))));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    // Stateless makes a sequence cut short at the end an error. The conversion runs when its
    // result becomes a QString, so hasError() must come after.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

QString decodedOrAsWritten(const QString &text)
{
    return decoded(text).value_or(text);
}

} // namespace PercentDecoding
