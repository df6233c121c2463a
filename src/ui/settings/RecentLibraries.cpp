#include "RecentLibraries.h"

namespace RecentLibraries {

namespace {
const QString separator = QStringLiteral("|||");
}

QStringList parse(const QString &stored)
{
    return stored.split(separator, Qt::SkipEmptyParts);
}

QString withFolderAdded(const QString &stored, const QString &folder)
{
    QStringList folders = parse(stored);
    folders.removeAll(folder);
    folders.prepend(folder);
    return folders.mid(0, limit).join(separator);
}

QStringList excluding(const QStringList &folders, const QString &current)
{
    QStringList kept = folders;
    kept.removeAll(current);
    return kept;
}

} // namespace RecentLibraries
