/*
 * Tests the playlist question in two layers. The model holds the entries, their ticks and the
 * label, and answers through one of three signals: confirmed, single chosen or cancelled. The
 * dialog shows that model first as a choice block and then as a list block, and turns clicks and
 * keys into model calls. Signal spies on the model therefore check the dialog as well, and
 * answering leaves the dialog open until it is dismissed.
 */
#include "ui/playlist/PlaylistDialog.h"
#include "ui/playlist/PlaylistDialogModel.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Ids count from 1 while model rows count from 0, so row 2 is "id3". Each entry starts ticked
// through the last field.
QList<PlaylistItem> entries(int count)
{
    QList<PlaylistItem> list;
    for (int i = 1; i <= count; ++i)
        list.append({QStringLiteral("id%1").arg(i), QStringLiteral("Entry %1").arg(i),
                     QStringLiteral("https://example.org/watch?v=id%1").arg(i), true});
    return list;
}

QStringList ids(const QList<PlaylistItem> &items)
{
    QStringList out;
    for (const PlaylistItem &item : items)
        out << item.id;
    return out;
}

// The link to one video of the list; handing it over is what makes the single choice available,
// and std::nullopt takes that choice away.
const std::optional<QString> Single = QStringLiteral("https://example.org/watch?v=id2");

} // namespace

TEST(PlaylistDialogModelTest, TicksAndCountsFollowEveryToggle)
{
    PlaylistDialogModel model(entries(4), Single, QString());
    // In Fatal mode the tester aborts the run as soon as the model breaks the item model rules,
    // for instance by a wrong change signal during the toggles below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.selectedCount(), 4);
    EXPECT_EQ(model.showListText(), QStringLiteral("show me the playlist (4 videos)"));
    EXPECT_EQ(model.countText(), QStringLiteral("4 videos (4 selected)"));

    model.deselectAll();
    EXPECT_EQ(model.countText(), QStringLiteral("4 videos (0 selected)"));
    EXPECT_EQ(model.confirmText(), QStringLiteral("download selected (0)"));
    EXPECT_FALSE(model.canConfirm());

    // Created after deselectAll(), so the count of 1 belongs to the toggle alone.
    QSignalSpy seen(&model, &PlaylistDialogModel::selectionChanged);
    model.toggle(2);
    EXPECT_EQ(seen.count(), 1); // the caller sees each toggle at once
    EXPECT_EQ(model.confirmText(), QStringLiteral("download selected (1)"));
    EXPECT_TRUE(model.canConfirm());
    EXPECT_TRUE(model.items().at(2).isSelected);
    // The view reads the tick through this role, so it has to agree with isSelected in the item
    // list.
    EXPECT_EQ(model.data(model.index(2), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    model.selectAll();
    EXPECT_EQ(model.selectedCount(), 4);
    model.toggle(7); // out of range: nothing
    EXPECT_EQ(model.selectedCount(), 4);
}

TEST(PlaylistDialogModelTest, EachWayOutAnswersOnceWithTheLabel)
{
    PlaylistDialogModel model(entries(5), Single, QStringLiteral("Day 1"));
    QSignalSpy confirmed(&model, &PlaylistDialogModel::confirmed);
    QSignalSpy single(&model, &PlaylistDialogModel::singleChosen);
    QSignalSpy cancelled(&model, &PlaylistDialogModel::cancelled);

    model.deselectAll();
    // Ticked in the order 4, 0, 2, but the answer must come in playlist order: id1, id3, id5.
    model.toggle(4);
    model.toggle(0);
    model.toggle(2);
    model.confirm();
    ASSERT_EQ(confirmed.count(), 1);
    // Spies keep signal arguments as QVariant, so the list has to be taken out by its exact type.
    const auto chosen = confirmed.at(0).at(0).value<QList<PlaylistItem>>();
    EXPECT_EQ(ids(chosen), (QStringList{QStringLiteral("id1"), QStringLiteral("id3"), QStringLiteral("id5")}));
    for (const PlaylistItem &item : chosen)
        EXPECT_TRUE(item.isSelected);
    // The label travels with the answer in its filtered form: "Day 1" becomes "day-1".
    EXPECT_EQ(confirmed.at(0).at(1).toString(), QStringLiteral("day-1"));

    // The model does not lock itself after an answer, so the same one can be used to try the other
    // ways out.
    model.chooseSingle();
    ASSERT_EQ(single.count(), 1);
    EXPECT_EQ(single.at(0).at(0).toString(), QStringLiteral("day-1"));
    model.cancel();
    EXPECT_EQ(cancelled.count(), 1);

    model.deselectAll();
    model.confirm(); // nothing chosen: the button is disabled and nothing answers
    EXPECT_EQ(confirmed.count(), 1);

    PlaylistDialogModel withoutSingle(entries(2), std::nullopt, QString());
    QSignalSpy none(&withoutSingle, &PlaylistDialogModel::singleChosen);
    // Without a single link the call is ignored, and the subtitle speaks only of picking videos.
    withoutSingle.chooseSingle();
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(withoutSingle.subtitle(), QStringLiteral("pick which videos you'd like to queue up for download."));
}

TEST(PlaylistDialogModelTest, TheLabelIsFilteredAsItIsTyped)
{
    const struct
    {
        const char *typed;
        const char *kept;
    } cases[] = {
        {"My Project 2026!", "my-project-2026"},
        {"a  b", "a-b"},
        {"a   b", "a-b"},
        {"-edge-", "-edge-"},
        {"ünïcode ok", "ncode-ok"},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
        {"", ""},
    };
    for (const auto &c : cases) {
        PlaylistDialogModel model(entries(2), std::nullopt, QString());
        model.setTagText(QString::fromUtf8(c.typed));
        EXPECT_EQ(model.tagText(), QString::fromUtf8(c.kept)) << c.typed;
        // The label handed over when the dialog opens is corrected at once.
        EXPECT_EQ(PlaylistDialogModel(entries(2), std::nullopt, QString::fromUtf8(c.typed)).tagText(),
                  QString::fromUtf8(c.kept))
            << c.typed;
    }
}

TEST(PlaylistDialogTest, TheChoiceBlockThenTheListBlock)
{
    auto *model = new PlaylistDialogModel(entries(3), std::nullopt, QStringLiteral("Bad Label!"));
    PlaylistDialog dialog(model);
    // Child widgets report isVisible() as true only once their window is shown, so the checks on
    // visibility below depend on this call.
    dialog.show();
    EXPECT_EQ(dialog.labelField()->text(), QStringLiteral("bad-label"));
    EXPECT_EQ(dialog.subtitleLabel()->text(), QStringLiteral("pick which videos you'd like to queue up for download."));
    // No single link was given, so the button for it stays hidden.
    EXPECT_FALSE(dialog.singleButton()->isVisible());
    EXPECT_TRUE(dialog.showListButton()->isVisible());
    EXPECT_FALSE(dialog.listBlock()->isVisible());

    QTest::mouseClick(dialog.showListButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.choiceBlock()->isVisible());
    EXPECT_TRUE(dialog.listBlock()->isVisible());

    // Starts from an empty selection, which makes the single click on the second entry readable as
    // a count of exactly 1.
    QTest::mouseClick(dialog.deselectAllButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("3 videos (0 selected)"));
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("download selected (0)"));
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());

    QListView *list = dialog.entryList();
    // visualRect() is in viewport coordinates, which is why the click goes to the viewport and not
    // to the list widget itself.
    const QRect second = list->visualRect(model->index(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("download selected (1)"));
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    EXPECT_TRUE(model->items().at(1).isSelected);

    QSignalSpy confirmed(model, &PlaylistDialogModel::confirmed);
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_TRUE(dialog.isVisible()); // the window closes it, not the dialog
    dialog.dismiss();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PlaylistDialogTest, BothCancelButtonsAndEscapeOnlyCancel)
{
    auto *model = new PlaylistDialogModel(entries(2), Single, QString());
    PlaylistDialog dialog(model);
    dialog.show();
    QSignalSpy cancelled(model, &PlaylistDialogModel::cancelled);
    QSignalSpy confirmed(model, &PlaylistDialogModel::confirmed);
    QSignalSpy single(model, &PlaylistDialogModel::singleChosen);
    EXPECT_TRUE(dialog.singleButton()->isVisible());

    QTest::mouseClick(dialog.choiceCancelButton(), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The second cancel button sits in the list block, which has to be shown before it can be
    // clicked.
    model->showList();
    QTest::mouseClick(dialog.listCancelButton(), Qt::LeftButton);
    // One each from the choice block's button, Escape and the list block's button. Escape must
    // come through as the model's signal and not close the dialog behind its back.
    EXPECT_EQ(cancelled.count(), 3);
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_EQ(single.count(), 0);
    EXPECT_TRUE(dialog.isVisible());

    // The keys arrive one at a time, so the filter runs on each partial text; "my-" has to keep
    // its final dash for "project" to follow it.
    QTest::keyClicks(dialog.labelField(), QStringLiteral("My Project 2026!"));
    EXPECT_EQ(dialog.labelField()->text(), QStringLiteral("my-project-2026"));
}

// A click on an entry's box, its title or the row's edge toggles that entry exactly once.
TEST(PlaylistDialogTest, OneClickAnywhereOnARowTogglesOnce)
{
    // The entries start ticked, and the clicks share one model, so row 0 goes off, on, off, on
    // over the four spots.
    auto *model = new PlaylistDialogModel(entries(3), std::nullopt, QString());
    PlaylistDialog dialog(model);
    dialog.show();
    model->showList();
    QListView *list = dialog.entryList();
    const QRect row = list->visualRect(model->index(0));
    const struct
    {
        const char *where;
        QPoint at;
    } spots[] = {
        {"box", QPoint(row.left() + 8 + 7, row.top() + row.height() / 2)},
        {"box's corner", QPoint(row.left() + 9, row.top() + 7)},
        {"title", QPoint(row.left() + 60, row.center().y())},
        {"row's edge", QPoint(row.right() - 2, row.top() + 2)},
    };
    for (const auto &spot : spots) {
        // Read again before each click, because a click handled twice would bring the tick back to
        // this value and so fail the comparison.
        const bool before = model->items().at(0).isSelected;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot.at);
        EXPECT_NE(model->items().at(0).isSelected, before) << spot.where;
        // The second entry must stay ticked, which shows that a click near the row's edge does not
        // reach its neighbour.
        EXPECT_TRUE(model->items().at(1).isSelected) << spot.where;
    }
}

// Return in the label field keeps the dialog and the user's choice: it answers nothing.
TEST(PlaylistDialogTest, ReturnInTheLabelFieldAnswersNothing)
{
    // Run with either block in front, since different buttons are on show in each and a dialog may
    // press one of them on Return.
    for (const bool listShown : {false, true}) {
        auto *model = new PlaylistDialogModel(entries(3), Single, QString());
        PlaylistDialog dialog(model);
        dialog.show();
        if (listShown)
            model->showList();
        QSignalSpy cancelled(model, &PlaylistDialogModel::cancelled);
        QSignalSpy confirmed(model, &PlaylistDialogModel::confirmed);
        QSignalSpy single(model, &PlaylistDialogModel::singleChosen);
        // A widget gets the keyboard focus only in an active window, so the window is activated
        // before setFocus().
        dialog.activateWindow();
        dialog.labelField()->setFocus();
        QTest::keyClicks(dialog.labelField(), QStringLiteral("clip"));
        QTest::keyClick(dialog.labelField(), Qt::Key_Return);
        // Qt reports the keypad's Enter as a key of its own, and QDialog treats both as pressing
        // the default button, so each needs its own try.
        QTest::keyClick(dialog.labelField(), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(cancelled.count(), 0) << listShown;
        EXPECT_EQ(confirmed.count(), 0) << listShown;
        EXPECT_EQ(single.count(), 0) << listShown;
        EXPECT_TRUE(dialog.isVisible());
        // The typed text is still there in the model, so neither key cleared or altered the label.
        EXPECT_EQ(model->tagText(), QStringLiteral("clip"));
    }
}
