/*
 * Turns metadata bytes of undeclared encoding into text, trying UTF-8 first because Latin-1
 * accepts every byte and could never be ruled out.
 */
#include "core/media/tagsmodule/ExivText.h"

#include <QStringDecoder>

namespace ExivText {

QString decoded(const std::string &bytes)
{
    QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    while (view.endsWith('\0'))
        view.chop(1);
    // Stateless makes a sequence cut off at the end an error, not a remainder held for a next
    // call, so such bytes take the Latin-1 path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view);
}

} // namespace ExivText
