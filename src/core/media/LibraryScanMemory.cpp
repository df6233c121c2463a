#include "core/media/LibraryScanMemory.h"

#include <QHashFunctions>

namespace {

// Two unrelated seeds: equal names give equal digests, and two different names of one folder
// share both halves with odds far below anything else that can go wrong on the disk.
constexpr size_t kHighSeed = 0x9e3779b97f4a7c15ULL;
constexpr size_t kLowSeed = 0xc2b2ae3d27d4eb4fULL;

} // namespace

LibraryScanMemory::Digest LibraryScanMemory::digest(QByteArrayView bytes)
{
    return {quint64(qHash(bytes, kHighSeed)), quint64(qHash(bytes, kLowSeed)) ^ quint64(bytes.size())};
}

LibraryScanMemory::Digest LibraryScanMemory::digest(const QString &text)
{
    // By the text's own units, so that text UTF-8 cannot carry keeps its identity.
    return digest(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))));
}
