/*
 * Edits the stored text by splitting it into a list, changing that list and joining it again, so a
 * write also drops the pieces that parse rejects.
 */
#include "ui/settings/RecentLibraries.h"

#include <QDir>

namespace RecentLibraries {

namespace {
const QString separator = QStringLiteral("|||");
}

QStringList parse(const QString &stored)
{
    QStringList folders = stored.split(separator, Qt::SkipEmptyParts);
    folders.removeIf([](const QString &folder) { return !QDir::isAbsolutePath(folder); });
    return folders;
}

QString withFolderAdded(const QString &stored, const QString &folder)
{
    if (folder.contains(separator))
        return stored;
    QStringList folders = parse(stored);
    // Taking the folder out first keeps it from being listed twice: adding /b to "/a|||/b" gives
    // "/b|||/a".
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
