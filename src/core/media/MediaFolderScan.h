#pragma once

#include <QString>
#include <QStringList>

// The one scan of a folder for media files: the main window's folder drops, the history window's
// folder drops and the untracked-clips scan all take their file list from it.
namespace MediaFolderScan {

// Every regular file below `folder`, at any depth, whose lower-cased extension is a media
// extension, as absolute paths sorted by file name with the user's locale, ignoring case (a
// stable sort: equal names keep the walk's order: depth first, a folder's files in name order
// before its subfolders in name order).
//
// Hidden entries are skipped and hidden folders not entered. Bundle folders (a timeline bundle
// such as "x.fcpxmld" and the other package kinds of bundleExtensions()) are never entered. A
// folder is never collected, whatever its name. Symbolic links are never followed into folders,
// so a link loop ends the walk of that branch; a link to a regular media file is collected.
// Unreadable folders are passed over. A missing or unreadable `folder` gives an empty list. A
// media file whose name is not valid UTF-8 is listed with U+FFFD for the bytes it cannot show:
// no file opens under that path, so callers must expect it to be missing.
//
// Blocks its caller while it walks; call it off the GUI thread.
QStringList scanDirectoryForMedia(const QString &folder);

// Lower-case extensions of folders that are one document each and are never entered.
bool isBundleExtension(const QString &lowerExtension);

} // namespace MediaFolderScan
