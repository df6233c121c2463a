/*
 * Checks how a flat list of issues is gathered into groups by category, and how the automatically
 * repairable ones are counted. Groups follow a fixed order whatever the input order, and
 * categories that are empty or unknown get no group.
 */
#include "../download/QStringPrinter.h"
#include "core/stats/ReconcileGroups.h"

#include <gtest/gtest.h>

namespace {

ReconcileIssue issue(const QString &category, bool safe = false)
{
    ReconcileIssue made;
    made.category = category;
    made.canAutoRepair = safe;
    return made;
}

} // namespace

TEST(ReconcileGroups, FixedOrderMissingFilesOnlyWhenCheckedAndSafeCountsEverything)
{
    const QList<ReconcileIssue> issues{issue(QStringLiteral("orphaned metadata")), issue(QStringLiteral("duplicate"), true),
                                       issue(QStringLiteral("missing file"), true), issue(QStringLiteral("csv missing")),
                                       issue(QStringLiteral("something else"), true), issue(QStringLiteral("duplicate"))};
    // Turns each group into "category:size", so one comparison covers order, names and sizes.
    const auto categories = [](const QList<ReconcileGroups::Group> &groups) {
        QStringList names;
        for (const auto &group : groups)
            names.append(group.category + QLatin1Char(':') + QString::number(group.items.size()));
        return names;
    };
    EXPECT_EQ(categories(ReconcileGroups::grouped(issues, false)),
              (QStringList{QStringLiteral("csv missing:1"), QStringLiteral("duplicate:2"), QStringLiteral("orphaned metadata:1")}));
    EXPECT_EQ(categories(ReconcileGroups::grouped(issues, true)),
              (QStringList{QStringLiteral("csv missing:1"), QStringLiteral("missing file:1"), QStringLiteral("duplicate:2"),
                           QStringLiteral("orphaned metadata:1")}));
    // The three are one duplicate, the missing file and the unknown category. The count looks at
    // the flag alone and so includes issues that grouped() leaves out.
    EXPECT_EQ(ReconcileGroups::safeRepairCount(issues), 3);
    EXPECT_TRUE(ReconcileGroups::grouped({}, true).isEmpty());
}
