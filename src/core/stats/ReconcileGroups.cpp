/*
 * Builds the sheet's groups by scanning the whole issue list once per category, so issues keep
 * their input order inside a group.
 */
#include "core/stats/ReconcileGroups.h"

#include <algorithm>

namespace ReconcileGroups {

QList<Group> grouped(const QList<ReconcileIssue> &issues, bool includeMissingFiles)
{
    QList<QString> order{ReconcileCategory::csvMissing(), ReconcileCategory::sidecarOnly()};
    if (includeMissingFiles)
        order.append(ReconcileCategory::missingFile());
    // An issue whose category is not in `order` lands in no group.
    order.append({ReconcileCategory::duplicate(), ReconcileCategory::orphanedMetadata()});
    QList<Group> groups;
    for (const QString &category : order) {
        Group group{category, {}};
        for (const ReconcileIssue &issue : issues) {
            if (issue.category == category)
                group.items.append(issue);
        }
        if (!group.items.isEmpty())
            groups.append(group);
    }
    return groups;
}

// Takes the ungrouped list, so a repairable missing-file issue counts even while grouped() leaves
// it out.
int safeRepairCount(const QList<ReconcileIssue> &issues)
{
    return int(std::count_if(issues.cbegin(), issues.cend(), [](const ReconcileIssue &issue) { return issue.canAutoRepair; }));
}

} // namespace ReconcileGroups
