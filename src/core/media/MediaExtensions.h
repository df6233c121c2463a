#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The file-name extensions that make a file worth adopting into the library: the filter of the
// main window's drops, of dropped-folder scans and of the untracked-clips scan. All lower case;
// compare a lower-cased extension. AIFF is deliberately not a member.
namespace MediaExtensions {

// The 45 members in their declaration order (video, audio, then stills and camera raw).
const QStringList &ordered();
const QSet<QString> &mediaExtensions();

// The lower-cased extension of the file name or path (what follows its last dot) is a member.
bool isMediaFile(const QString &fileName);

// What follows the last "." of the last path component, lower-cased; empty without a dot and
// when that dot is the component's first character.
QString lowerExtension(const QString &fileName);

} // namespace MediaExtensions
