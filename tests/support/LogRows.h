#pragma once

#include "core/records/CSVLogger.h"

#include <QFile>
#include <QList>
#include <QStringList>

// The data rows of a download log as the log splits them; empty when it cannot be read. For tests
// that check what a write left on disk, not what a reader makes of it.
inline QList<QStringList> logRowsOnDisk(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows.append(CSVLogger::parseRow(lines.at(i)).fields());
    return rows;
}
