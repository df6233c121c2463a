#pragma once

#include <QByteArrayView>

#include <cstring>

// A hash of a short text eight bytes at a time, inlined where it is asked: for tables asked once
// for each of a million rows' texts, where a call into Qt's hash for each cost more than the
// look-up it served. Not seeded: texts made to collide cost a table that uses it time, never a
// wrong answer, as each of its users checks a hit against the text itself or the disk.
namespace WordHash {

inline quint64 of(QByteArrayView bytes, quint64 seed = 0)
{
    constexpr quint64 multiplier = 0x9E3779B97F4A7C15ULL;
    quint64 hash = (seed + 1) * multiplier ^ quint64(bytes.size());
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    if (left > 0) {
        quint64 word = 0;
        std::memcpy(&word, p, size_t(left));
        hash = (hash ^ word) * multiplier;
    }
    hash ^= hash >> 32;
    hash *= 0xBF58476D1CE4E5B9ULL;
    return hash ^ (hash >> 29);
}

// A text kept in a QHash or QSet by this hash, for the tables asked once for each row.
struct Key
{
    QByteArrayView bytes;
    friend bool operator==(Key a, Key b) { return a.bytes == b.bytes; }
    friend size_t qHash(Key key, size_t seed) { return size_t(of(key.bytes, quint64(seed))); }
};

} // namespace WordHash
