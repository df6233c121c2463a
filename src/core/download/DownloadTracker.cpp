/*
 * Turns engine output lines into changes on the item: a destination line counts one more stream,
 * and a percentage is scaled using that count.
 */
#include "core/download/DownloadTracker.h"

#include "core/download/ProgressParser.h"

#include <QMutexLocker>

DownloadTracker::LineEffect DownloadTracker::read(const QString &line)
{
    LineEffect effect;
    if (ProgressParser::isDestinationLine(line)) {
        QMutexLocker locker(&m_lock);
        ++m_streamIndex;
    }
    // streamIndex() locks the mutex itself, so the lock above must be released first.
    if (const auto percent = ProgressParser::downloadPercent(line))
        effect.progress = ProgressParser::downloadProgress(streamIndex(), *percent);
    effect.merging = ProgressParser::isMergeLine(line);
    return effect;
}

int DownloadTracker::streamIndex() const
{
    QMutexLocker locker(&m_lock);
    return m_streamIndex;
}
