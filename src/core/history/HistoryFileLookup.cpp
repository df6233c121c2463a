#include "HistoryFileLookup.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

namespace HistoryFileLookup {

namespace {

bool isOneComponent(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

std::optional<QString> byName(const QString &folder, const QString &name, const QSet<QString> &names)
{
    if (!isOneComponent(name) || !names.contains(name))
        return std::nullopt;
    return QDir(folder).filePath(name);
}

} // namespace

QStringList listFolder(const QString &libraryFolder)
{
    QStringList names;
    // System includes broken symbolic links: an item of any kind counts as the file.
    QDirIterator it(libraryFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    return names;
}

std::optional<QString> findFileIn(const HistoryEntry &entry, const QString &libraryFolder,
                                  const QSet<QString> &names, const QStringList &listing)
{
    if (auto found = byName(libraryFolder, entry.filename, names))
        return found;
    QString withoutApostrophes = entry.filename;
    withoutApostrophes.remove(QLatin1Char('\''));
    if (withoutApostrophes != entry.filename) {
        if (auto found = byName(libraryFolder, withoutApostrophes, names))
            return found;
    }
    if (entry.videoId.isEmpty())
        return std::nullopt;
    for (const QString &name : listing) {
        if (name.contains(entry.videoId))
            return QDir(libraryFolder).filePath(name);
    }
    return std::nullopt;
}

std::optional<QString> findFile(const HistoryEntry &entry, const QString &libraryFolder)
{
    const QStringList listing = listFolder(libraryFolder);
    const QSet<QString> names(listing.begin(), listing.end());
    return findFileIn(entry, libraryFolder, names, listing);
}

} // namespace HistoryFileLookup
