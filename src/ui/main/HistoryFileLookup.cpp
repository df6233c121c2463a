/*
 * Finds a logged file by trying exact names first and scanning the folder only when they miss.
 * Both name tests go through one helper that rejects anything but a plain name before joining it
 * to the folder path.
 */
#include "HistoryFileLookup.h"

#include "records/Library.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace HistoryFileLookup {

namespace {

bool isOneComponent(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

std::optional<QString> existing(const QDir &folder, const QString &name)
{
    if (!isOneComponent(name))
        return std::nullopt;
    const QString path = folder.filePath(name);
    // An existing item of any kind counts, a broken symbolic link included.
    const QFileInfo info(path);
    // exists() follows a link and is false when its target is gone, hence the second test.
    if (info.exists() || info.isSymLink())
        return path;
    return std::nullopt;
}

} // namespace

std::optional<QString> findFile(const HistoryEntry &entry)
{
    const QDir folder(Library::current().folder());
    if (auto found = existing(folder, entry.filename))
        return found;
    QString withoutApostrophes = entry.filename;
    withoutApostrophes.remove(QLatin1Char('\''));
    // "it's.mp4" is tried again as "its.mp4"; a name without apostrophes would only repeat the
    // first test.
    if (withoutApostrophes != entry.filename) {
        if (auto found = existing(folder, withoutApostrophes))
            return found;
    }
    // Every name contains the empty string, so without this check an entry with no id would match
    // the first item in the folder.
    if (entry.videoId.isEmpty())
        return std::nullopt;
    // The scan is unsorted and stays out of subfolders, though a folder whose own name holds the
    // id does match. With several matches, the directory's order decides.
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().contains(entry.videoId))
            return it.filePath();
    }
    return std::nullopt;
}

} // namespace HistoryFileLookup
