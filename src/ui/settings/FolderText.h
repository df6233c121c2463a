#pragma once

#include <QString>

// How the settings show a folder: the home folder as "~". Any thread.
namespace FolderText {

// `path` with a leading `home` replaced by "~", only where home is followed by "/" or ends the
// path, so /home/edward stays itself for the home folder /home/ed. Elsewhere the path is kept.
QString withTilde(const QString &path, const QString &home);

// `path` on one line: a line break, tab or other control character that a folder's name may hold
// shows as a visible sign ("↵" for a line break, "⇥" for a tab), so a row of the settings never
// takes two lines and the name still reads as it is.
QString oneLine(const QString &path);

} // namespace FolderText
