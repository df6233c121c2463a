#include "ui/settings/FolderText.h"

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

QString oneLine(const QString &path)
{
    // The arrows are in the fonts every desktop has; the other pictures are rarer, as are the
    // characters they stand for.
    QString shown = path;
    for (QChar &c : shown) {
        if (c == u'\n' || c == u'\r')
            c = QChar(0x21B5);
        else if (c == u'\t')
            c = QChar(0x21E5);
        else if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7f)
            c = QChar(0x2421);
    }
    return shown;
}

} // namespace FolderText
