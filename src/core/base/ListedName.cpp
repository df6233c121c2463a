#include "core/base/ListedName.h"

#include "core/base/Utf8Text.h"

#include <QFile>

#include <dirent.h>

#include <cstring>

namespace ListedName {

void take(QByteArrayView bytes, const std::function<void(QByteArrayView)> &ascii,
          const std::function<void(const QString &)> &text)
{
    if (Utf8Text::isAscii(bytes)) {
        ascii(bytes);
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
