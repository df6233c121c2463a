#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

// The names one listing of a folder found, as a digest: two listings that found the same names,
// in whatever order, compare equal; listings that found other names differ but for a chance of
// about one in 2^64. Lets the user of one listing tell that another, made at another time by
// another part of the program, found the folder as it found it, without holding either's names.
// A name is added as its text, the file system's bytes decoded as QFile::decodeName() does.
class FolderNames
{
public:
    void add(QStringView name);
    // The same for a name of ASCII bytes only, as the listing gave it, without decoding it.
    void addAscii(QByteArrayView name);

    friend bool operator==(const FolderNames &, const FolderNames &) = default;

private:
    void addHash(size_t hash);

    quint64 m_sum = 0;
    quint64 m_count = 0;
};
