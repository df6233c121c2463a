#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

// An item's name as the file system lists it, named as the program's listings name it. Qt's own
// listings decode a name as QFile::decodeName() does and leave out one whose bytes do not decode
// and encode back to themselves; a listing that reads the folder itself, for speed, must find the
// same names, or two listings of one folder would not agree.
namespace ListedName {

// Whether `bytes`, a name as listed, are the UTF-8 of the text QFile::decodeName() makes of them:
// that text is then theirs, read as UTF-8, and encodes back to them.
bool isOwnUtf8(QByteArrayView bytes);

// Hands the name listed as `bytes` to `ascii` when its bytes are ASCII (their own text, not
// decoded), else its decoded text to `text`; to neither when Qt's listings leave it out.
void take(QByteArrayView bytes, const std::function<void(QByteArrayView)> &ascii,
          const std::function<void(const QString &)> &text);

// Whether `name` can only name an item directly in a folder: not empty, no "/" or NUL, not "." or
// "..". Names arrive from log and store data that cloud sync can bring in, so a name is joined to
// the library folder only when it is one: a row's name never leads anywhere else.
bool isSingleComponent(QStringView name);
// The same for a name's UTF-8.
bool isSingleComponentUtf8(QByteArrayView name);

// Hands every item of `folder` but "." and ".." to take() above, in listing order; none when the
// folder cannot be read, as Qt's listing gives none.
void forEachIn(const QString &folder, const std::function<void(QByteArrayView)> &ascii,
               const std::function<void(const QString &)> &text);

} // namespace ListedName
