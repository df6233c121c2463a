#pragma once

#include <QString>

// What picking a folder for the library leads to: joining the library already in it, asking
// whether to move the current library's contents there, a plain switch, or nothing (the folder in
// force). Reads the two folders only; any thread.
namespace FolderChoice {

enum class Kind { Nothing, Join, Move, Switch };

struct Choice
{
    Kind kind = Kind::Nothing;
    // Join: the entries of the picked library's log. Move: the entries of the current folder.
    int count = 0;
};

Choice decide(const QString &picked, const QString &current);

// The data rows of a log's text: its non-blank lines less the header.
int entryCount(const QString &logText);

} // namespace FolderChoice
