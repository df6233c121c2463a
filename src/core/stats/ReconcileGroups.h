#pragma once

#include "core/stats/ReconcileIssue.h"

#include <QList>
#include <QString>

// How the results sheet groups the issues: one group per category in the fixed order, "missing
// file" only while missing-file checks are on, categories without issues left out. Pure; any
// thread.
namespace ReconcileGroups {

struct Group
{
    QString category;
    QList<ReconcileIssue> items;
};

QList<Group> grouped(const QList<ReconcileIssue> &issues, bool includeMissingFiles);
// Every safe issue, shown in a group or not.
int safeRepairCount(const QList<ReconcileIssue> &issues);

} // namespace ReconcileGroups
