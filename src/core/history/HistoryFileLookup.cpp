#include "core/history/HistoryFileLookup.h"

#include "core/base/ListedName.h"
#include "core/base/Utf8Text.h"

#include <QAnyStringView>
#include <QDir>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <limits>

namespace HistoryFileLookup {

bool isUnderOwnName(const QString &name, const Listing &listing)
{
    return ListedName::isSingleComponent(name) && listing.contains(name);
}

bool isUnderOwnNameUtf8(QByteArrayView name, const Listing &listing)
{
    return ListedName::isSingleComponentUtf8(name) && listing.containsUtf8(name);
}

namespace {

std::optional<QString> byName(const QString &folder, const QString &name, const Listing &listing)
{
    if (!isUnderOwnName(name, listing))
        return std::nullopt;
    return QDir(folder).filePath(name);
}

} // namespace

QStringList listFolder(const QString &libraryFolder)
{
    // An item of any kind counts as the file, a broken symbolic link too.
    QStringList names;
    ListedName::forEachIn(
        libraryFolder, [&names](QByteArrayView ascii) { names.append(QString::fromLatin1(ascii)); },
        [&names](const QString &name) { names.append(name); });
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

QStringEncoder utf8Encoder()
{
    return QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
}

// A listed name's UTF-16, in `into`'s room (kept from name to name).
QStringView decoded(QUtf8StringView name, QString &into)
{
    QStringDecoder utf16(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    into.resize(utf16.requiredSpace(name.size()));
    into.truncate(utf16.appendToBuffer(into.data(), QByteArrayView(name.data(), name.size())) - into.constData());
    return into;
}

} // namespace

Listing::Listing(QStringList names, Lookups lookups, const LoggedNames *claimed)
{
    qsizetype length = 0;
    for (const QString &name : std::as_const(names))
        length += name.size() + 1;
    m_joined.reserve(length);
    m_starts.reserve(size_t(names.size()));
    QStringEncoder utf8 = utf8Encoder();
    // Each name goes as it is joined: the list and the joined text are not both held whole.
    for (QString &name : names) {
        add(name, utf8);
        name = QString();
    }
    names = QStringList();
    index(lookups, claimed);
}

Listing Listing::ofFolder(const QString &libraryFolder, Lookups lookups, const LoggedNames *claimed)
{
    Listing listing;
    QStringEncoder utf8 = utf8Encoder();
    // Read by the folder's own listing rather than Qt's, which took twice as long for a library of
    // a hundred thousand files: an ASCII name is its own UTF-8 and is not decoded.
    ListedName::forEachIn(
        libraryFolder, [&listing](QByteArrayView ascii) { listing.addAscii(ascii); },
        [&listing, &utf8](const QString &name) { listing.add(name, utf8); });
    // The room left by growing is not squeezed: a copy of the names for it would raise the
    // peak more than the unused room costs, never written and soon freed.
    listing.index(lookups, claimed);
    return listing;
}

void Listing::add(QStringView name, QStringEncoder &utf8)
{
    m_listed.add(name);
    m_holdsReplacement = m_holdsReplacement || name.contains(QChar(QChar::ReplacementCharacter));
    const qsizetype start = m_joined.size();
    m_starts.push_back(start);
    const qsizetype room = start + utf8.requiredSpace(name.size()) + 1;
    // Grown by doubling: the room for a name's widest encoding is asked name by name.
    if (room > m_joined.capacity())
        m_joined.reserve(std::max(room, m_joined.capacity() * 2));
    m_joined.resize(room);
    char *const end = utf8.appendToBuffer(m_joined.data() + start, name);
    *end = '/';
    m_joined.truncate(end + 1 - m_joined.constData());
}

void Listing::addAscii(QByteArrayView name)
{
    m_listed.addAscii(name);
    m_starts.push_back(m_joined.size());
    m_joined.append(name.data(), name.size());
    m_joined.append('/');
}

QUtf8StringView Listing::nameAt(qsizetype index) const
{
    const qsizetype start = m_starts[size_t(index)];
    const qsizetype end = index + 1 < count() ? m_starts[size_t(index) + 1] : m_joined.size();
    return QUtf8StringView(m_joined.constData() + start, end - start - 1);
}

namespace {

static_assert(sizeof(size_t) == 8, "a claimed name is known by a hash of 64 bits");

// Seeded for the process: names that collide would have to be chosen for this run. One hash of a
// name serves both of a listing's tables of names, the claimed names' by its upper half and the
// others' by its lower half: a look-up of every entry of a long list hashed each name twice.
quint64 nameHashOf(QByteArrayView utf8)
{
    return quint64(qHash(utf8, QHashSeed::globalSeed()));
}

} // namespace

void Listing::index(Lookups lookups, const LoggedNames *claimed)
{
    if (count() > qsizetype(std::numeric_limits<quint32>::max()))
        qFatal("a folder listing of more than 2^32 names");
    // With claimed names, indexRuns() makes the names' table once their texts are dropped.
    if (lookups != Lookups::Many || !claimed)
        indexNames();
    if (lookups == Lookups::Many)
        indexRuns(claimed);
}

void Listing::indexNames()
{
    m_names = {};
    m_names.entries.reserve(size_t(count()));
    for (qsizetype i = 0; i < count(); ++i) {
        const QUtf8StringView name = nameAt(i);
        m_names.entries.push_back({quint32(nameHashOf(QByteArrayView(name.data(), name.size()))), quint32(i)});
    }
    m_names.finish();
}

void Listing::dropClaimedTexts(const LoggedNames &claimed)
{
    std::vector<bool> kept(static_cast<size_t>(count()));
    qsizetype keptBytes = 0;
    for (qsizetype i = 0; i < count(); ++i) {
        const QUtf8StringView name = nameAt(i);
        kept[size_t(i)] = !claimed.containsUtf8(QByteArrayView(name.data(), name.size()));
        if (kept[size_t(i)])
            keptBytes += name.size() + 1;
    }
    QByteArray joined;
    joined.reserve(keptBytes);
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < count(); ++i) {
        const QUtf8StringView name = nameAt(i);
        if (kept[size_t(i)]) {
            starts.push_back(joined.size());
            joined.append(name.data(), name.size());
            joined.append('/');
        } else {
            const quint64 hash = nameHashOf(QByteArrayView(name.data(), name.size()));
            m_claimed.entries.push_back({quint32(hash >> 32), quint32(hash)});
        }
    }
    m_claimed.finish();
    m_joined = std::move(joined);
    m_starts = std::move(starts);
    indexNames();
}

void Listing::indexRuns(const LoggedNames *claimed)
{
    Q_ASSERT(!m_runsIndexed);
    m_runsIndexed = true;
    if (claimed)
        dropClaimedTexts(*claimed);
    QString name; // one buffer for every name decoded
    // Counted first, so that the table is made at its size rather than grown by doubling.
    size_t runs = 0;
    for (qsizetype i = 0; i < count(); ++i)
        forEachRun(decoded(nameAt(i), name), [&runs](QStringView) { ++runs; });
    m_runs.entries.reserve(runs);
    for (qsizetype i = 0; i < count(); ++i) {
        forEachRun(decoded(nameAt(i), name),
                   [&](QStringView run) { m_runs.entries.push_back({hashOf(run), quint32(i)}); });
    }
    m_runs.finish();
}

void Listing::Table::finish()
{
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    // About eight entries for each leading-bits value.
    const int bits = std::clamp(int(std::bit_width(entries.size())) - 3, 0, 24);
    shift = 32 - bits;
    firsts.assign((size_t(1) << bits) + 1, 0);
    for (const Hashed &entry : entries)
        ++firsts[size_t(quint64(entry.hash) >> shift) + 1];
    std::partial_sum(firsts.begin(), firsts.end(), firsts.begin());
}

std::pair<const Listing::Hashed *, const Listing::Hashed *> Listing::Table::holdersOf(quint32 hash) const
{
    const size_t bucket = size_t(quint64(hash) >> shift);
    const Hashed *const end = entries.data() + firsts[bucket + 1];
    const Hashed *first = entries.data() + firsts[bucket];
    while (first != end && first->hash < hash)
        ++first;
    const Hashed *last = first;
    while (last != end && last->hash == hash)
        ++last;
    return {first, last};
}

bool Listing::contains(QStringView name) const
{
    Utf8Text::Room room;
    // A text no listed name can be (a lone surrogate) matches none.
    const std::optional<QByteArrayView> utf8 = Utf8Text::of(name, room);
    return utf8 && containsUtf8(*utf8);
}

bool Listing::containsUtf8(QByteArrayView name) const
{
    const quint64 hash = nameHashOf(name);
    if (!m_claimed.entries.empty()) {
        const auto [first, last] = m_claimed.holdersOf(quint32(hash >> 32));
        if (std::any_of(first, last, [lower = quint32(hash)](const Hashed &entry) { return entry.name == lower; }))
            return true;
    }
    const auto [first, last] = m_names.holdersOf(quint32(hash));
    return std::any_of(first, last, [this, name](const Hashed &entry) {
        const QUtf8StringView listed = nameAt(entry.name);
        return QByteArrayView(listed.data(), listed.size()) == name;
    });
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

bool Listing::mayHoldAsciiToken(QByteArrayView id) const
{
    if (!m_runsIndexed)
        return true;
    // The runs are keyed by the hash of their UTF-16, as firstHoldingToken() asks for them: the
    // id is widened on the stack and split as it splits it.
    std::array<char16_t, 128> wide;
    if (id.size() > qsizetype(wide.size()))
        return true;
    std::copy(id.begin(), id.end(), wide.begin());
    bool missing = false;
    forEachRun(QStringView(wide.data(), id.size()), [&](QStringView run) {
        const auto holders = m_runs.holdersOf(hashOf(run));
        missing = missing || holders.first == holders.second;
    });
    return !missing;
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
        std::optional<std::pair<const Hashed *, const Hashed *>> fewest;
        bool missing = false;
        forEachRun(id, [&](QStringView run) {
            const auto holders = m_runs.holdersOf(hashOf(run));
            if (holders.first == holders.second)
                missing = true;
            else if (!fewest || holders.second - holders.first < fewest->second - fewest->first)
                fewest = holders;
        });
        if (missing)
            return std::nullopt;
        if (fewest) {
            for (const Hashed *holder = fewest->first; holder != fewest->second; ++holder) {
                QString name = nameAt(holder->name).toString();
                if (holdsIdToken(name, id) && !excluded.contains(name))
                    return name;
            }
            return std::nullopt;
        }
        // An id without a letter or digit is looked for in every name.
    }
    // One scan of the joined names; each hit is tested only within the name that holds it. UTF-8
    // is found only where its characters begin, so a hit of the id's UTF-8 is a hit of the id.
    Utf8Text::Room room;
    const std::optional<QByteArrayView> utf8 = Utf8Text::of(id, room);
    if (!utf8)
        return std::nullopt; // no listed name holds a lone surrogate
    const QByteArrayView needle = *utf8;
    for (qsizetype at = m_joined.indexOf(needle); at >= 0;) {
        // The name whose span holds the match: the last start at or before it.
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), at);
        const qsizetype index = qsizetype(it - m_starts.begin()) - 1;
        const QUtf8StringView listed = nameAt(index);
        QString name = listed.toString();
        if (holdsIdToken(name, id) && !excluded.contains(name))
            return name;
        const qsizetype next = m_starts.at(size_t(index)) + listed.size() + 1;
        at = m_joined.indexOf(needle, next);
    }
    return std::nullopt;
}

std::optional<QString> findFileIn(const HistoryEntry &entry, const QString &libraryFolder, const Listing &listing,
                                  const LoggedNames &loggedNames)
{
    if (auto found = byName(libraryFolder, entry.filename, listing))
        return found;
    return findFileNotUnderOwnName(entry, libraryFolder, listing, loggedNames);
}

std::optional<QString> findFileNotUnderOwnName(const HistoryEntry &entry, const QString &libraryFolder,
                                               const Listing &listing, const LoggedNames &loggedNames)
{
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
    return findFileIn(entry, libraryFolder, Listing::ofFolder(libraryFolder), loggedNames);
}

} // namespace HistoryFileLookup
