/*
 * Feeds the model a fixed scan result and follows its rows, selection and signal count through a
 * series of presses. The list is flat: a heading and its files for the untracked clips, then the
 * same for those already tracked. The steps build on each other, so the signal count at the end
 * covers the whole test.
 */
#include "ui/settings/UntrackedClipsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(UntrackedClipsModelTest, SectionsRowsAndSelectionFollowThePressesAndSelectAll)
{
    const UntrackedScanResults results{QStringLiteral("/clips"),
                                       {QStringLiteral("/clips/deep/er/known.mp4")},
                                       {QStringLiteral("/clips/b.mp4"), QStringLiteral("/clips/sub/a.mp4")}};
    UntrackedClipsModel model(results);
    // Checks the model's consistency whenever it signals a change, and aborts on a breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changes(&model, &UntrackedClipsModel::selectionChanged);

    // Two headings, two untracked files and one tracked file; the second heading is therefore row
    // 3.
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("not in library -- 2"));
    EXPECT_TRUE(model.index(0).data(UntrackedClipsModel::AccentRole).toBool());
    EXPECT_EQ(model.index(2).data().toString(), QStringLiteral("a.mp4"));
    EXPECT_EQ(model.index(2).data(UntrackedClipsModel::FolderRole).toString(), QStringLiteral("/clips/sub"));
    EXPECT_EQ(model.index(3).data().toString(), QStringLiteral("already tracked -- 1"));
    EXPECT_FALSE(model.index(3).data(UntrackedClipsModel::AccentRole).toBool());
    EXPECT_EQ(model.index(4).data(UntrackedClipsModel::FolderRole).toString(), QStringLiteral("/clips/deep/er"));
    EXPECT_FALSE(model.flags(model.index(4)) & Qt::ItemIsEnabled);

    // Headings and tracked rows do nothing.
    model.press(0);
    model.press(4);
    EXPECT_EQ(model.selectedCount(), 0);
    EXPECT_EQ(changes.count(), 0);

    model.press(2);
    EXPECT_TRUE(model.index(2).data(UntrackedClipsModel::SelectedRole).toBool());
    EXPECT_EQ(model.selectedText(), QStringLiteral("1 selected"));
    model.selectAllUntracked();
    EXPECT_EQ(model.selectedText(), QStringLiteral("2 selected"));
    // The order is that of choosing, not of the rows: a.mp4 was pressed first, and selecting all
    // added b.mp4 behind it.
    EXPECT_EQ(model.filesToAdopt(), (QStringList{QStringLiteral("/clips/sub/a.mp4"), QStringLiteral("/clips/b.mp4")}));
    model.press(1);
    model.press(2);
    EXPECT_EQ(model.selectedCount(), 0);
    EXPECT_TRUE(model.filesToAdopt().isEmpty());
    // One signal each for the press on row 2, selecting all, and the two presses that deselect.
    EXPECT_EQ(changes.count(), 4);
}

} // namespace
