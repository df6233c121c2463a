#pragma once

#include <QString>

// The music tags of one track, as picked from a music-database search, handed to the writer.
// Empty texts are left out of the file.
struct MusicTagInfo
{
    QString title;
    QString artist;
    QString album;
    QString year;

    friend bool operator==(const MusicTagInfo &, const MusicTagInfo &) = default;
};
