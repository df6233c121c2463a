#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Recognising addresses that point straight at an image, and the names an image saved from such
// an address gets in the library. Pure functions over constant tables: callable from any thread.
namespace ImageURL {

// Lower-case extensions that mark an image file.
const QSet<QString> &imageExtensions();
// Lower-case host suffixes of image delivery networks (each begins with a dot).
const QStringList &imageCDNHosts();
// Texts in an address that ask an image service for a format ("format/webp", ...).
const QStringList &formatMarkers();

// The last non-empty component of the address's path with its escapes decoded, or empty text.
QString lastPathComponent(const QUrl &url);
// What follows the last "." of a file name (not a leading one); empty when there is none.
QString extensionOf(const QString &name);
QString withoutExtension(const QString &name);

// Whether the text is the address of an image: by its extension, a format marker, an image file
// named in its query, or the host of an image delivery network.
bool isImageURL(const QString &text);

// The extension to save under: an image extension from the path, a format marker or the query,
// else the path's own extension, else "jpg".
QString guessExtension(const QUrl &url);

// A title from the address's file name, else from a file named by a "url=" query item, else the
// local date and time `now` as "yyyy-MM-dd HHmm". Short id-like names count as no name.
QString title(const QUrl &url, const QDateTime &now);

// The brand of the address, else the host's second-level label.
QString brand(const QString &address);

// The first four bytes of the address's SHA-256, as eight lower-case hex digits.
QString shortHash(const QString &address);

// "brand - title [hash].extension", always one path component: "/" becomes "_" and control
// characters go, and the title is shortened so the name fits the 255 bytes a file name may hold.
QString fileName(const QString &brand, const QString &title, const QString &hash,
                 const QString &extension);

struct ImageNames
{
    QString extension;
    QString title;
    QString brand;
    QString shortHash;
    QString fileName;
};

// Every name of the image at the trimmed `address` (which must parse).
ImageNames names(const QString &address, const QDateTime &now);

} // namespace ImageURL
