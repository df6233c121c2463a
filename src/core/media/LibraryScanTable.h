#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

// A set of a library scan's files by a key that the caller hashes and compares: only the files'
// indices are held, since their keys are already in the scan's text. A byte of each key's hash is
// kept apart from them, so that a look-up that finds nothing (most of a log's rows, in a large
// log) reads only those bytes, a few hundred kilobytes for a large folder, rather than the
// indices or any text. Sized once, for the keys it will hold, from which it never grows.
class LibraryScanTable
{
public:
    explicit LibraryScanTable(qsizetype keys = 0);

    // The file that stands for the key of `hash` (`matches(file)`: whether `file`'s key is the one
    // looked for), `file` itself when none did yet. At most as many keys as the table was made for.
    template <typename Matches>
    quint32 insert(quint64 hash, quint32 file, Matches matches)
    {
        for (size_t slot = start(hash);; slot = next(slot)) {
            if (m_tags[slot] == kEmpty) {
                m_tags[slot] = tag(hash);
                m_files[slot] = file;
                return file;
            }
            if (m_tags[slot] == tag(hash) && matches(m_files[slot]))
                return m_files[slot];
        }
    }

    template <typename Matches>
    std::optional<quint32> find(quint64 hash, Matches matches) const
    {
        for (size_t slot = start(hash);; slot = next(slot)) {
            if (m_tags[slot] == kEmpty)
                return std::nullopt;
            if (m_tags[slot] == tag(hash) && matches(m_files[slot]))
                return m_files[slot];
        }
    }

private:
    static constexpr quint8 kEmpty = 0;

    // The high half of the hash places a key and its low bits are kept as its tag, so that keys
    // meeting in one place still differ in their tags.
    size_t start(quint64 hash) const { return size_t(((hash >> 32) * quint64(m_tags.size())) >> 32); }
    size_t next(size_t slot) const { return slot + 1 == m_tags.size() ? 0 : slot + 1; }
    static quint8 tag(quint64 hash) { return quint8(0x80 | (hash & 0x7f)); }

    std::vector<quint8> m_tags; // kEmpty where no key is
    std::vector<quint32> m_files;
};
