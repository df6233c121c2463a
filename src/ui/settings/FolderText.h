#pragma once

#include <QString>

// How the settings show a folder: the home folder as "~". Any thread.
namespace FolderText {

// `path` with a leading `home` replaced by "~", only where home is followed by "/" or ends the
// path, so /home/edward stays itself for the home folder /home/ed. Elsewhere the path is kept.
QString withTilde(const QString &path, const QString &home);

} // namespace FolderText
