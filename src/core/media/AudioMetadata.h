#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// Reads what an outside audio file says about itself (title, artist, album, copyright line, year)
// and names the production-music library it comes from, by its copyright line or else its name.
// The adoption windows call it for audio files. The tags are read on the work pool; the
// caller continues with the future and never waits on it.
namespace ImageMetadata {

// An absent field: the file said nothing usable about it. An empty text is a present value.
struct AudioMetadata
{
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> copyright;
    std::optional<QString> year;
    std::optional<QString> musicLibrary;

    bool operator==(const AudioMetadata &) const = default;
};

// Nothing when neither the tags nor the name give a title, an artist or a music library. A file
// that cannot be read gives only the library its name names. Never fails otherwise.
QFuture<std::optional<AudioMetadata>> readAudioMetadata(const QString &path);

} // namespace ImageMetadata
