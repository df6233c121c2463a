#include "FolderText.h"

namespace FolderText {

QString withTilde(const QString &path, const QString &home)
{
    QString prefix = home;
    while (prefix.size() > 1 && prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (prefix.isEmpty() || prefix == QStringLiteral("/") || !path.startsWith(prefix))
        return path;
    if (path.size() == prefix.size())
        return QStringLiteral("~");
    if (path.at(prefix.size()) != QLatin1Char('/'))
        return path;
    return QLatin1Char('~') + path.mid(prefix.size());
}

} // namespace FolderText
