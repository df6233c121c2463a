#pragma once

class QString;
class QWidget;

// "show in folder": the file selected in the file manager. Where no file manager or folder
// opener answers, a box over the window says so and names the folder, with the path selectable,
// so the user can still find the file. GUI thread only.
namespace RevealFile {

void show(const QString &path, QWidget *window);
// The box alone, for a folder that a folder opener could not show.
void sayFolderNotShown(const QString &folder, QWidget *window);
// The same box for anything else the desktop could not open: its title and plain text, which
// names what was to be opened so that the user can open it by hand.
void sayNotOpened(const QString &title, const QString &text, QWidget *window);

} // namespace RevealFile
