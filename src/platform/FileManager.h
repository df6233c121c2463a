#pragma once

#include <QString>

namespace FileManager {

// Shows a file selected in the user's file manager (org.freedesktop.FileManager1 over D-Bus);
// where no file manager answers, opens the folder that holds it.
void reveal(const QString &path);

} // namespace FileManager
