#include "core/history/FoundFiles.h"

#include "core/base/Utf8Text.h"
#include "core/history/HistoryFileLookup.h"
#include "core/records/EntryStore.h"
#include "core/records/LoggedNames.h"

#include <QDir>

#include <algorithm>
#include <bit>

FoundFiles FoundFiles::lookUp(const EntryStore &entries, qsizetype first, qsizetype last, const QString &folder,
                              const HistoryFileLookup::Listing &listing, const LoggedNames &loggedNames)
{
    FoundFiles found;
    found.m_folder = folder;
    found.m_own.assign(size_t((last + bitsPerWord - 1) / bitsPerWord), 0);
    // Only the fields a look-up reads are decoded: the whole of a million entries, ten texts each,
    // took the longest of the look-up's threads most of its time.
    HistoryEntry entry;
    for (qsizetype i = first; i < last; ++i) {
        // Stored UTF-8 that is valid is its text's own, and the listing's names are kept as
        // UTF-8: the name is looked for as stored, without decoding it and encoding it again.
        // Listed names are valid UTF-8, so stored bytes that are not never match one: only such a
        // name is looked for again, as its text, which holds a replacement character; and only
        // where a listed name holds one is a name judged.
        const QByteArrayView stored = entries.utf8(i, EntryStore::Field::Filename);
        bool own = HistoryFileLookup::isUnderOwnNameUtf8(stored, listing);
        if (!own && listing.holdsReplacementCharacter() && !stored.isValidUtf8())
            own = HistoryFileLookup::isUnderOwnName(entries.text(i, EntryStore::Field::Filename), listing);
        if (own) {
            found.setOwn(i, true);
            continue;
        }
        // Most rows of a long list have no file: one whose name holds no apostrophe and whose
        // ASCII id is surely in no listed name is let go without decoding either.
        const QByteArrayView videoId = entries.utf8(i, EntryStore::Field::VideoId);
        if (!stored.contains('\'') && (videoId.isEmpty() || (Utf8Text::isAscii(videoId) && !listing.mayHoldAsciiToken(videoId))))
            continue;
        entry.filename = entries.text(i, EntryStore::Field::Filename);
        entry.videoId = entries.text(i, EntryStore::Field::VideoId);
        if (auto file = HistoryFileLookup::findFileNotUnderOwnName(entry, folder, listing, loggedNames))
            found.m_elsewhere.insert(entries.id(i), *file);
    }
    return found;
}

void FoundFiles::add(FoundFiles part)
{
    if (part.m_own.size() > m_own.size())
        std::swap(m_own, part.m_own);
    std::transform(part.m_own.begin(), part.m_own.end(), m_own.begin(), m_own.begin(), std::bit_or<Word>());
    if (m_elsewhere.isEmpty())
        m_elsewhere = std::move(part.m_elsewhere);
    else
        m_elsewhere.insert(part.m_elsewhere);
}

bool FoundFiles::has(qsizetype position, const EntryStore &entries) const
{
    return ownAt(position) || (!m_elsewhere.isEmpty() && m_elsewhere.contains(entries.id(position)));
}

std::optional<QString> FoundFiles::at(qsizetype position, const EntryStore &entries) const
{
    if (ownAt(position))
        return ownPath(entries, position);
    if (m_elsewhere.isEmpty())
        return std::nullopt;
    return keptFor(entries.id(position));
}

std::optional<QString> FoundFiles::keptFor(const QUuid &id) const
{
    const auto it = m_elsewhere.constFind(id);
    return it == m_elsewhere.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void FoundFiles::set(const QUuid &id, qsizetype position, const EntryStore &entries, const std::optional<QString> &file)
{
    const bool own = file && position >= 0 && *file == ownPath(entries, position);
    if (position >= 0)
        setOwn(position, own);
    if (file && !own)
        m_elsewhere.insert(id, *file);
    else
        m_elsewhere.remove(id);
}

void FoundFiles::grew(qsizetype added)
{
    if (added <= 0 || m_own.empty())
        return;
    // The bits move up by `added`: whole words first, then the rest within the words.
    const size_t words = size_t(added / bitsPerWord);
    const int bits = int(added % bitsPerWord);
    const size_t total = size_t((qsizetype(m_own.size()) * bitsPerWord + added + bitsPerWord - 1) / bitsPerWord);
    std::vector<Word> moved(total, 0);
    for (size_t i = 0; i < m_own.size(); ++i) {
        moved[i + words] |= m_own[i] << bits;
        if (bits != 0 && i + words + 1 < total)
            moved[i + words + 1] |= m_own[i] >> (bitsPerWord - bits);
    }
    m_own = std::move(moved);
}

void FoundFiles::carry(const EntryStore &before, const EntryStore &after)
{
    const std::vector<Word> was = std::exchange(m_own, std::vector<Word>(size_t((after.size() + bitsPerWord - 1) / bitsPerWord), 0));
    // Entry `to` of `after` is entry `from` of `before`.
    const auto follow = [&](qsizetype to, qsizetype from) {
        if (!bitAt(was, from))
            return;
        if (after.utf8(to, EntryStore::Field::Filename) == before.utf8(from, EntryStore::Field::Filename))
            setOwn(to, true);
        else
            m_elsewhere.insert(after.id(to), ownPath(before, from));
    };
    if (was.empty())
        return;
    // A rewrite mostly keeps the entries' order (rows deleted, a row's fields changed): one walk
    // over both finds each entry ahead of the last one's place, with no table of a million ids on
    // the GUI thread. An entry not found ahead (new, or moved) sends every entry to the table; what
    // the walk carried so far is what the table carries again.
    qsizetype from = 0;
    bool inOrder = true;
    for (qsizetype to = 0; to < after.size() && inOrder; ++to, ++from) {
        const QUuid id = after.id(to);
        while (from < before.size() && before.id(from) != id)
            ++from;
        inOrder = from < before.size();
        if (inOrder)
            follow(to, from);
    }
    if (inOrder)
        return;
    QHash<QUuid, qsizetype> owned;
    for (size_t word = 0; word < was.size(); ++word) {
        for (Word bits = was[word]; bits != 0; bits &= bits - 1) {
            const qsizetype position = qsizetype(word) * bitsPerWord + std::countr_zero(bits);
            if (position < before.size())
                owned.insert(before.id(position), position);
        }
    }
    for (qsizetype to = 0; to < after.size(); ++to) {
        const auto it = owned.constFind(after.id(to));
        if (it != owned.constEnd())
            follow(to, *it);
    }
}

void FoundFiles::setOwn(qsizetype position, bool on)
{
    const size_t word = size_t(position / bitsPerWord);
    if (word >= m_own.size()) {
        if (!on)
            return;
        m_own.resize(word + 1, 0);
    }
    const Word bit = Word(1) << (position % bitsPerWord);
    m_own[word] = on ? m_own[word] | bit : m_own[word] & ~bit;
}

QString FoundFiles::ownPath(const EntryStore &entries, qsizetype position) const
{
    // As the look-up makes it, so that a path set again is known for one under the own name.
    return QDir(m_folder).filePath(entries.text(position, EntryStore::Field::Filename));
}
