#include "core/history/HistoryFileLookup.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

#include <algorithm>

namespace HistoryFileLookup {

namespace {

bool isOneComponent(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

std::optional<QString> byName(const QString &folder, const QString &name, const Listing &listing)
{
    if (!isOneComponent(name) || !listing.contains(name))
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

Listing::Listing(QStringList names)
    : m_listing(std::move(names))
    , m_names(m_listing.begin(), m_listing.end())
{
    m_starts.reserve(m_listing.size());
    for (const QString &name : std::as_const(m_listing)) {
        m_starts.push_back(m_joined.size());
        m_joined += name;
        m_joined += QLatin1Char('/');
    }
}

bool holdsIdToken(QStringView name, QStringView id)
{
    if (id.isEmpty())
        return false;
    const auto bounds = [](QChar c) { return !c.isLetterOrNumber(); };
    for (qsizetype at = name.indexOf(id); at >= 0; at = name.indexOf(id, at + 1)) {
        const qsizetype end = at + id.size();
        if ((at == 0 || bounds(name.at(at - 1))) && (end == name.size() || bounds(name.at(end))))
            return true;
    }
    return false;
}

std::optional<QString> Listing::firstHoldingToken(const QString &id, const QSet<QString> &excluded) const
{
    if (id.isEmpty() || id.contains(QLatin1Char('/'))) {
        // Could span two names in the joined text; no file name holds it anyway.
        return std::nullopt;
    }
    // One scan of the joined names; each hit is tested only within the name that holds it.
    for (qsizetype at = m_joined.indexOf(id); at >= 0;) {
        // The name whose span holds the match: the last start at or before it.
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), at);
        const qsizetype index = qsizetype(it - m_starts.begin()) - 1;
        const QString &name = m_listing.at(index);
        if (holdsIdToken(name, id) && !excluded.contains(name))
            return name;
        const qsizetype next = m_starts.at(index) + name.size() + 1;
        at = m_joined.indexOf(id, next);
    }
    return std::nullopt;
}

std::optional<QString> findFileIn(const HistoryEntry &entry, const QString &libraryFolder, const Listing &listing,
                                  const QSet<QString> &loggedNames)
{
    if (auto found = byName(libraryFolder, entry.filename, listing))
        return found;
    QString withoutApostrophes = entry.filename;
    withoutApostrophes.remove(QLatin1Char('\''));
    if (withoutApostrophes != entry.filename) {
        if (auto found = byName(libraryFolder, withoutApostrophes, listing))
            return found;
    }
    if (entry.videoId.isEmpty())
        return std::nullopt;
    if (auto name = listing.firstHoldingToken(entry.videoId, loggedNames))
        return QDir(libraryFolder).filePath(*name);
    return std::nullopt;
}

std::optional<QString> findFile(const HistoryEntry &entry, const QString &libraryFolder,
                                const QSet<QString> &loggedNames)
{
    return findFileIn(entry, libraryFolder, Listing(listFolder(libraryFolder)), loggedNames);
}

} // namespace HistoryFileLookup
