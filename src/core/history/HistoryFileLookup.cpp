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

namespace {

bool isTokenBound(QChar c)
{
    return !c.isLetterOrNumber();
}

// Hands `take` each maximal run of letters and digits of `text`.
template <typename Take>
void forEachRun(QStringView text, const Take &take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isTokenBound(text.at(i)))
            continue;
        if (i > start)
            take(text.sliced(start, i - start));
        start = i + 1;
    }
}

} // namespace

Listing::Listing(QStringList names, Lookups lookups)
    : m_listing(std::move(names))
    , m_names(m_listing.begin(), m_listing.end())
{
    m_starts.reserve(m_listing.size());
    for (const QString &name : std::as_const(m_listing)) {
        m_starts.push_back(m_joined.size());
        m_joined += name;
        m_joined += QLatin1Char('/');
    }
    if (lookups == Lookups::Many) {
        m_runsIndexed = true;
        for (qsizetype i = 0; i < m_listing.size(); ++i) {
            forEachRun(m_listing.at(i), [&](QStringView run) {
                std::vector<qsizetype> &holders = m_namesWithRun[qHash(run)];
                if (holders.empty() || holders.back() != i)
                    holders.push_back(i);
            });
        }
    }
}

bool holdsIdToken(QStringView name, QStringView id)
{
    if (id.isEmpty())
        return false;
    for (qsizetype at = name.indexOf(id); at >= 0; at = name.indexOf(id, at + 1)) {
        const qsizetype end = at + id.size();
        if ((at == 0 || isTokenBound(name.at(at - 1))) && (end == name.size() || isTokenBound(name.at(end))))
            return true;
    }
    return false;
}

std::optional<QString> Listing::firstHoldingToken(const QString &id, const LoggedNames &excluded) const
{
    if (id.isEmpty() || id.contains(QLatin1Char('/'))) {
        // Could span two names in the joined text; no file name holds it anyway.
        return std::nullopt;
    }
    if (m_runsIndexed) {
        // Each run of the id's letters and digits is bounded, within the id or by the token's own
        // bounds, so a name holding the id as a token holds every one of its runs as a whole run:
        // a run whose hash no name holds rules every name out.
        const std::vector<qsizetype> *fewest = nullptr;
        bool missing = false;
        forEachRun(id, [&](QStringView run) {
            const auto holders = m_namesWithRun.constFind(qHash(run));
            if (holders == m_namesWithRun.cend())
                missing = true;
            else if (!fewest || holders->size() < fewest->size())
                fewest = &*holders;
        });
        if (missing)
            return std::nullopt;
        if (fewest) {
            for (const qsizetype index : *fewest) {
                const QString &name = m_listing.at(index);
                if (holdsIdToken(name, id) && !excluded.contains(name))
                    return name;
            }
            return std::nullopt;
        }
        // An id without a letter or digit is looked for in every name.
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
                                  const LoggedNames &loggedNames)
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
                                const LoggedNames &loggedNames)
{
    return findFileIn(entry, libraryFolder, Listing(listFolder(libraryFolder)), loggedNames);
}

} // namespace HistoryFileLookup
