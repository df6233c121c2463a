#pragma once

#include "HistoryTabFixture.h"

#include "core/records/CSVLogger.h"

#include <QFile>
#include <QHash>

// The history tab fixture for cases whose labels must land in the master log as well: every row
// the case writes goes to both logs.
class HistoryBothLogsFixture : public HistoryTabFixture
{
protected:
    void writeLog(const QByteArray &rows)
    {
        writeFile(CSVLogger::masterLogPath(), header + rows);
        HistoryTabFixture::writeLog(rows);
    }

    // The label of each row of a log, by its file name as stored.
    static QHash<QString, QString> labelsIn(const QString &log)
    {
        QHash<QString, QString> labels;
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return labels;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const LoggedRow row = CSVLogger::parseRow(QString::fromUtf8(lines.at(i)).trimmed());
            if (row.holds(CSVLogger::columnIndex(CSVLogger::Column::ProjectTag)))
                labels.insert(row.row.filename, row.row.projectTag);
        }
        return labels;
    }
};
