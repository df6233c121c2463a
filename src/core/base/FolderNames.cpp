#include "core/base/FolderNames.h"

#include <QHashFunctions>
#include <QVarLengthArray>

// Hashed with the process's seed: names chosen to collide would have to be chosen for this run.
void FolderNames::add(QStringView name)
{
    addHash(qHash(name, QHashSeed::globalSeed()));
}

void FolderNames::addAscii(QByteArrayView name)
{
    QVarLengthArray<char16_t, 256> wide(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
        wide[i] = char16_t(uchar(name[i]));
    add(QStringView(wide.data(), wide.size()));
}

// A sum is blind to order; each hash is mixed first (the finaliser of splitmix64), so that names
// whose hashes differ in a few bits do not cancel out in it.
void FolderNames::addHash(size_t hash)
{
    quint64 mixed = quint64(hash) + 0x9E3779B97F4A7C15ULL;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
    m_sum += mixed ^ (mixed >> 31);
    ++m_count;
}
