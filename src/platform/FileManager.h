#pragma once

#include <QString>

class QUrl;

#include <functional>

namespace FileManager {

// Shows a file selected in the user's file manager (org.freedesktop.FileManager1 over D-Bus);
// where no file manager answers, opens the folder that holds it. When neither works, notShown
// runs on the GUI thread (at once, or once the D-Bus call has failed), so that the caller can
// tell the user where the file is instead of doing nothing. GUI thread only.
void reveal(const QString &path, std::function<void()> notShown = {});

// Opens the folder itself in the user's file manager (org.freedesktop.FileManager1's
// ShowFolders), else through the desktop's handler for folders; notShown as for reveal.
void showFolder(const QString &folder, std::function<void()> notShown = {});

// Opens the address with the desktop's handler for it (a page in the browser); notOpened as for
// reveal, when no handler is found or the one found fails.
void openAddress(const QUrl &address, std::function<void()> notOpened = {});

} // namespace FileManager
