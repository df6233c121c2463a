#pragma once

#include <QMutex>
#include <QString>

#include <optional>

// The progress of one engine run across its output lines: how many streams the engine has begun
// to write. Lines may be read from more than one thread; the count is kept under a lock.
class DownloadTracker
{
public:
    // What one line of the engine's standard output changes on the item.
    struct LineEffect
    {
        std::optional<double> progress; // a new progress value, with the status "Downloading..."
        bool merging = false;           // the engine has begun to combine the streams
    };

    LineEffect read(const QString &line);
    int streamIndex() const;

private:
    mutable QMutex m_lock;
    int m_streamIndex = 0;
};
