#pragma once

#include <QObject>

// Keeps the history window informed about the library folder: the media files the download log
// does not account for, and how the log, the folder and the original-source records disagree.
// One instance for the whole process.
class LibraryWatcher : public QObject
{
    Q_OBJECT

public:
    static LibraryWatcher &shared();

    // Rescans the watched library folder and publishes the results. Does nothing while no folder
    // is watched. Never blocks its caller on the scan and never reports a failure.
    void scan();

Q_SIGNALS:
    // Emitted by every scan() call, also while nothing is watched.
    void scanRequested();

private:
    LibraryWatcher();
};
