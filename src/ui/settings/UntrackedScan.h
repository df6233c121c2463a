#pragma once

#include <QString>
#include <QStringList>

// The untracked-clips scan of the library pane: which media files below a folder the download
// log knows, by the library scan's rules (the logged file name, or the video id in square
// brackets in the name), and which it does not. Free functions without state; they block while
// they walk the folder and read the log, so call them off the GUI thread.

struct UntrackedScanResults
{
    QString folder;
    QStringList tracked;   // absolute paths, in the folder scan's order
    QStringList untracked; // the same
};

namespace UntrackedScan {

// Every media file below `folder` (hidden ones left out), matched against the log at `logPath`; a
// missing or unreadable log knows no file.
UntrackedScanResults run(const QString &folder, const QString &logPath);

} // namespace UntrackedScan
