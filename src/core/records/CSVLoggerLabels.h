#pragma once

#include <QList>
#include <QString>

// Label changes of many rows of the download log at once (the history's batch label sheet).
// Any thread; the write holds the log's lock as every write does (CSVLogger.h).
namespace CSVLogger {

// One label change: the row is found as updateLabel finds it (by video id and file name, the name
// with or without the formula guard; by either alone when the other is empty).
struct LabelChange
{
    QString videoId;
    QString filename;
    QString label;
};

// Many label changes in one read-change-write of the library log and one of the master log, under
// lock(): the logs end as one updateLabel per change, in the given order, would leave them.
// Returns the number of changes whose row the library log held (0 when it was not rewritten).
int updateLabels(const QList<LabelChange> &changes);

} // namespace CSVLogger
