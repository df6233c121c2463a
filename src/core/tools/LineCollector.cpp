/*
 * Appending and copying out share one mutex, so a returned list is a consistent snapshot.
 */
#include "core/tools/LineCollector.h"

#include <QMutexLocker>

void LineCollector::append(const QString &line)
{
    const QMutexLocker locker(&m_lock);
    m_lines.append(line);
}

QStringList LineCollector::lines() const
{
    const QMutexLocker locker(&m_lock);
    return m_lines;
}
