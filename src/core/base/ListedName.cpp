#include "core/base/ListedName.h"

#include "core/base/Utf8Text.h"

#include <QFile>

#include <dirent.h>

#include <cstring>

namespace ListedName {

bool isOwnUtf8(QByteArrayView bytes)
{
    // A leading byte-order mark is left to the decoder, whichever way it takes it.
    return bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF");
}

void take(QByteArrayView bytes, const std::function<void(QByteArrayView)> &ascii,
          const std::function<void(const QString &)> &text)
{
    if (Utf8Text::isAscii(bytes)) {
        ascii(bytes);
        return;
    }
    // Nearly every name beyond ASCII: decoding and encoding it again, to find what was known, took
    // a listing of a large folder a fifth of its time.
    if (isOwnUtf8(bytes)) {
        text(QString::fromUtf8(bytes));
        return;
    }
    const QByteArray encoded = bytes.toByteArray();
    const QString decoded = QFile::decodeName(encoded);
    if (QFile::encodeName(decoded) == encoded)
        text(decoded);
}

bool isSingleComponent(QStringView name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != u"." && name != u"..";
}

bool isSingleComponentUtf8(QByteArrayView name)
{
    return !name.isEmpty() && !name.contains('/') && !name.contains('\0') && name != QByteArrayView(".")
        && name != QByteArrayView("..");
}

void forEachIn(const QString &folder, const std::function<void(QByteArrayView)> &ascii,
               const std::function<void(const QString &)> &text)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if (name != QByteArrayView(".") && name != QByteArrayView(".."))
            take(name, ascii, text);
    }
    ::closedir(dir);
}

} // namespace ListedName
