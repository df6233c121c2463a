/*
 * Drives the history tab's controls and checks the list, the widgets and the files on disk after
 * each step. All cases but the one that builds its sheets directly start by writing log rows,
 * which the fixture puts in the library's log and the master log alike. They then click widgets,
 * send events or emit the signals the widgets would send. Searches and label writes may finish
 * later than the call that starts them, so a case waits for their effect before it compares
 * anything.
 */
#include "HistoryBothLogsFixture.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/records/CSVLogger.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/history/FailedSection.h"
#include "ui/history/HistoryBottomBar.h"
#include "ui/history/HistoryHeader.h"
#include "ui/history/HistoryRowEditing.h"
#include "ui/history/HistoryRowList.h"
#include "ui/history/HistorySheets.h"
#include "ui/history/HistoryToolbar.h"
#include "ui/history/LabelEditPopover.h"
#include "ui/history/SourceEditPopover.h"
#include "ui/widgets/FileDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Separators come back as "--" and keep their place, so a text's position in the result is also
// its action's index in the menu.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

class HistoryControlsTest : public HistoryBothLogsFixture
{
protected:
    // Three rows: one by id, one without an id, one whose name the log guards.
    void writeLabelRows()
    {
        // The labels start as "old", none and "keep", so one batch write has to replace two and
        // fill in one.
        writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,old,\n"
                 "2024-03-02 09:00,bob,Bob,Bravo,https://example.com/b,20240101,,bravo.mp4,,\n"
                 "2024-03-03 09:00,cy,Cy,Charlie,https://example.com/c,20240101,,'@cy clip.mp4,keep,\n");
    }

    BatchLabelSheet *openBatchSheet()
    {
        // Stands in for choosing the label action in the menu. The sheet has to open within the
        // emit, because it is looked up straight after; the result is null when none opened, so
        // callers assert it.
        Q_EMIT view().bottomBar()->batchLabelRequested();
        return view().findChild<BatchLabelSheet *>();
    }

    int rowOf(const QString &filename)
    {
        // Goes through the shown rows, not all entries: a file whose row a search hides gives -1,
        // as an unknown name does.
        for (int row = 0; row < list().rowCount(); ++row) {
            if (list().entryAt(row).filename == filename)
                return row;
        }
        return -1;
    }
};

} // namespace

// --- Bottom bar --------------------------------------------------------------------------------------

TEST_F(HistoryControlsTest, TheBarCountsExportsAndTurnsIntoTheActionsMenu)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n");
    // A preset that names no format must not spoil the proxy menu: the texts expected below still
    // offer a format for each of the three tiers.
    settings().setProxyPreset(2, QStringLiteral("not a format"));
    HistoryBottomBar &bar = *view().bottomBar();
    EXPECT_EQ(bar.count()->text(), QStringLiteral("1 downloads logged"));
    EXPECT_TRUE(bar.exportButton()->isVisible());
    EXPECT_FALSE(bar.actions()->isVisible());

    // The export copies the log to the confirmed place; a cancelled dialog writes nothing.
    const QString copy = homePath(QStringLiteral("exports/history.csv"));
    // The folder has to exist first, as writing a file does not create its folders. It also means
    // that a missing copy after the cancelled dialog is due to the cancel alone.
    QDir().mkpath(QFileInfo(copy).absolutePath());
    // The empty optional plays a cancelled dialog. An answer is set before each click because the
    // export runs through before click() returns.
    FileDialogs::setNextAnswerForTesting(std::nullopt);
    bar.exportButton()->click();
    EXPECT_FALSE(QFile::exists(copy));
    FileDialogs::setNextAnswerForTesting(copy);
    bar.exportButton()->click();
    EXPECT_EQ(readFile(copy), readFile(m_library->logPath()));

    // A checked row hidden by the search still counts.
    list().setChecked(list().entries().first().id, true);
    view().toolbar()->search()->setText(QStringLiteral("nothing like it"));
    // The rows need not change within setText(), so the bar is looked at only once the list is
    // empty.
    ASSERT_TRUE(waitFor([&] { return list().rowCount() == 0; }));
    EXPECT_TRUE(bar.actions()->isVisible());
    EXPECT_FALSE(bar.exportButton()->isVisible());
    EXPECT_FALSE(bar.count()->isVisible());
    EXPECT_EQ(bar.actions()->text(), QStringLiteral("actions (1)..."));
    EXPECT_EQ(bar.summary()->text(), QStringLiteral("1 selected"));

    QMenu *menu = bar.actions()->menu();
    // Nothing pops up here, so the signal QMenu sends before showing is sent by hand; whatever
    // fills in the actions and their counts has then run.
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(actionTexts(menu),
              (QStringList{QStringLiteral("edit project-label of (1)..."), QStringLiteral("export selected credits (1)..."),
                           QStringLiteral("--"), QStringLiteral("generate proxy (1)"), QStringLiteral("--"),
                           QStringLiteral("re-download selected (1)..."), QStringLiteral("--"),
                           QStringLiteral("export full history log")}));
    // Index 3 is "generate proxy (1)", as the separator at index 2 counts as an action too.
    const QMenu *proxies = menu->actions().at(3)->menu();
    ASSERT_TRUE(proxies);
    EXPECT_EQ(actionTexts(proxies),
              (QStringList{QStringLiteral("draft — video low"), QStringLiteral("standard — video default"),
                           QStringLiteral("high — video high"), QStringLiteral("--"),
                           QStringLiteral("audio — FLAC (lossless)"), QStringLiteral("audio — MP3 320k")}));
    QList<std::pair<QString, ProxyQueueManager::Format>> asked;
    // Takes every receiver off this signal, so that the click below only records the request and
    // starts no proxy job. It has to come before the connect, which it would otherwise undo as
    // well.
    QObject::disconnect(&bar, &HistoryBottomBar::proxiesRequested, nullptr, nullptr);
    QObject::connect(&bar, &HistoryBottomBar::proxiesRequested, &bar,
                     [&asked](const QString &tier, ProxyQueueManager::Format format) { asked.append({tier, format}); });
    proxies->actions().at(1)->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().first, QStringLiteral("standard"));
    EXPECT_EQ(asked.first().second, ProxyQueueManager::Format::VideoDefault);

    const QString full = homePath(QStringLiteral("exports/full.csv"));
    FileDialogs::setNextAnswerForTesting(full);
    // The full export ignores the selection and the search: its bytes equal the whole log's.
    menu->actions().last()->trigger();
    EXPECT_EQ(readFile(full), readFile(m_library->logPath()));

    // The search still hides the checked row here, so clearing has to reach checks that no shown
    // row carries.
    bar.clearButton()->click();
    EXPECT_TRUE(list().checkedIDs().isEmpty());
    EXPECT_TRUE(bar.exportButton()->isVisible());
    EXPECT_TRUE(bar.count()->isVisible());
    EXPECT_FALSE(bar.actions()->isVisible());
}

// --- Project labels --------------------------------------------------------------------------------

TEST_F(HistoryControlsTest, TheBatchSheetWritesTheTextAsTypedToBothLogsOrNothingOnCancel)
{
    writeLabelRows();
    for (const HistoryEntry &entry : list().entries())
        list().setChecked(entry.id, true);
    // The whole file is kept, so that a cancel which rewrote even one byte of it would show.
    const QByteArray logBefore = readFile(m_library->logPath());

    // "cancel" closes the sheet and changes no label, whatever was typed.
    BatchLabelSheet *sheet = openBatchSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("label 3 selected clips"));
    // The checked rows carry different labels, and the field proposes none of them.
    EXPECT_TRUE(sheet->field()->text().isEmpty());
    sheet->field()->setText(QStringLiteral("gone"));
    // Counts the writes of the whole case: none after the cancel, one after the first apply, two
    // after the empty one.
    QSignalSpy written(&tab(), &HistoryTabPresenter::labelsWritten);
    sheet->cancelButton()->click();
    // A deleteLater() waits for an event loop, so it is carried out by hand. Otherwise the closed
    // sheet could still be found below, and openBatchSheet() might return it in place of the new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view().findChild<BatchLabelSheet *>());
    drainSharedPool(); // a write would have ended by now
    EXPECT_EQ(written.count(), 0);
    EXPECT_EQ(readFile(m_library->logPath()), logBefore);
    // Only the middle row of the three began without a label, so the entry at either end must
    // still have its own.
    EXPECT_EQ(list().entries().at(0).projectTag.isEmpty(), false);

    // "apply": the text with its capitals and blanks, found by id, by name and by guarded name.
    sheet = openBatchSheet();
    ASSERT_TRUE(sheet);
    sheet->field()->setText(QStringLiteral(" My Project "));
    // The rows as the write is reported: the library reads the rewritten log again after it, and
    // what that read shows may arrive within the same wait.
    qsizetype rowsWhenWritten = -1;
    qsizetype entriesWhenWritten = -1;
    QStringList labelsWhenWritten;
    const QMetaObject::Connection sampled = QObject::connect(&tab(), &HistoryTabPresenter::labelsWritten, &tab(), [&] {
        rowsWhenWritten = list().rowCount();
        entriesWhenWritten = list().entries().size();
        for (int row = 0; row < list().rowCount(); ++row)
            labelsWhenWritten.append(list().entryAt(row).projectTag);
    });
    sheet->applyButton()->click();
    ASSERT_TRUE(waitFor([&] { return written.count() == 1; }));
    // The lambda refers to locals of this case, while the tab outlives them; it must not run for
    // the second write either.
    QObject::disconnect(sampled);
    // The names are as the log stores them, so the third keeps its apostrophe. The blanks around
    // the label survive the trimming of each line in labelsIn(), because the comma before the last
    // column follows the label.
    const QHash<QString, QString> expected{{QStringLiteral("alpha.mp4"), QStringLiteral(" My Project ")},
                                           {QStringLiteral("bravo.mp4"), QStringLiteral(" My Project ")},
                                           {QStringLiteral("'@cy clip.mp4"), QStringLiteral(" My Project ")}};
    for (const QString &path : {m_library->logPath(), CSVLogger::masterLogPath()})
        EXPECT_EQ(labelsIn(path), expected) << path.toStdString();
    // Equal counts show that no row was hidden or lost at the moment of the report.
    ASSERT_EQ(rowsWhenWritten, entriesWhenWritten);
    ASSERT_EQ(rowsWhenWritten, 3);
    // The list holds the text as typed until the library's read of the rewritten log, which trims a
    // label as every read does; on a loaded machine that read can land before the write's report.
    for (const QString &label : std::as_const(labelsWhenWritten))
        EXPECT_TRUE(label == QStringLiteral(" My Project ") || label == QStringLiteral("My Project")) << label.toStdString();

    // An empty apply removes every checked label.
    sheet = openBatchSheet();
    ASSERT_TRUE(sheet);
    // The new sheet's field is empty and is applied untouched.
    sheet->applyButton()->click();
    ASSERT_TRUE(waitFor([&] { return written.count() == 2; }));
    for (const QString &path : {m_library->logPath(), CSVLogger::masterLogPath()}) {
        for (const QString &label : labelsIn(path))
            EXPECT_TRUE(label.isEmpty()) << path.toStdString();
    }
}

// The sheets are built without a tab or a log; the callback stands in for the write and keeps the
// text it is given.
TEST_F(HistoryControlsTest, TheBatchSheetsTitleChipsAndClearLabel)
{
    QString chosen;
    BatchLabelSheet one(1, QString(), {QStringLiteral("My Project"), QStringLiteral("my project"), QStringLiteral("  ")},
                        [&chosen](const QString &text) { chosen = text; });
    EXPECT_EQ(one.titleLabel()->text(), QStringLiteral("label 1 selected clip"));
    EXPECT_EQ(BatchLabelSheet::title(2), QStringLiteral("label 2 selected clips"));
    // Labels are neither folded nor trimmed into one another: two that differ only in case and one
    // of blanks alone each get a chip.
    ASSERT_EQ(one.chips().size(), 3);
    EXPECT_EQ(one.chips().at(0)->text(), QStringLiteral("My Project"));
    EXPECT_EQ(one.chips().at(1)->text(), QStringLiteral("my project"));

    // A chip fills the field; only the chip equal to it exactly shows as chosen.
    one.chips().at(1)->click();
    EXPECT_EQ(one.field()->text(), QStringLiteral("my project"));
    EXPECT_TRUE(one.chipChosen(QStringLiteral("my project")));
    EXPECT_FALSE(one.chipChosen(QStringLiteral("My Project")));
    // One of these two chips is chosen and the other is not, so their looks have to differ.
    EXPECT_NE(one.chips().at(0)->styleSheet(), one.chips().at(1)->styleSheet());

    one.clearLabelButton()->click();
    EXPECT_TRUE(one.field()->text().isEmpty());
    // No text has reached the callback yet: choosing a chip only fills the field, and apply has
    // not been clicked.
    EXPECT_TRUE(chosen.isEmpty());
    one.chips().at(2)->click();
    one.applyButton()->click();
    EXPECT_EQ(chosen, QStringLiteral("  ")); // blanks are a label like any other

    // Without labels there are no chips. The callback can be left empty because apply is never
    // clicked on this sheet.
    BatchLabelSheet none(2, QString(), {}, {});
    EXPECT_TRUE(none.chips().isEmpty());
}

TEST_F(HistoryControlsTest, SuggestionsFollowTheLocaleAndTheListStopsGrowingAt150)
{
    const QStringList labels{QStringLiteral("my project"), QStringLiteral("Straße"), QStringLiteral("news")};
    // A match ignores case and may start anywhere: "PRO" is found from the fourth character of "my
    // project". "STRASSE" has seven characters and "Straße" six, so it finds nothing, while the
    // four of "STRA" do. An empty text gives every label in the order given.
    const std::pair<const char *, QStringList> cases[] = {
        {"PRO", {QStringLiteral("my project")}},
        {"STRASSE", {}}, // a match is as long as what was typed
        {"STRA", {QStringLiteral("Straße")}},
        {"", labels},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(HistoryRowEditing::suggestions(labels, QString::fromUtf8(typed)), expected) << typed;

    // Ten labels in the library: the popover's list is 150 high and scrolls; three make it 78.
    QByteArray rows;
    // One arg() call replaces every %1 of the row, so n = 3 gives minute 09:03, id3, f3.mp4 and
    // "label 3". Single digits keep the times valid.
    for (int n = 0; n < 10; ++n)
        rows += QStringLiteral("2024-03-01 09:0%1,ann,Ann,T%1,https://example.com/%1,20240101,id%1,f%1.mp4,label %1,\n")
                    .arg(n)
                    .toUtf8();
    writeLog(rows);
    HistoryRowList *rowList = view().rows();
    rowList->openLabelPopover(rowOf(QStringLiteral("f0.mp4")));
    ASSERT_TRUE(rowList->labelPopover());
    rowList->labelPopover()->field()->clear();
    // QLineEdit sends textEdited only for a user's edits, not for clear(), so the signal is
    // emitted by hand.
    Q_EMIT rowList->labelPopover()->field()->textEdited(QString());
    EXPECT_EQ(rowList->labelPopover()->suggestionList()->count(), 10);
    // A row counts for 26, so ten would need 260 and are cut to 150; three need 78 and stay below
    // the limit.
    EXPECT_EQ(rowList->labelPopover()->suggestionList()->maximumHeight(), 150);
    Q_EMIT rowList->labelPopover()->field()->textEdited(QStringLiteral("label 1"));
    // The labels run from "label 0" to "label 9", so just one holds "label 1". The field itself is
    // still empty: the list follows the text the signal carries.
    EXPECT_EQ(rowList->labelPopover()->suggestionList()->count(), 1);
    EXPECT_EQ(rowList->labelPopover()->suggestionList()->maximumHeight(), 26);
    rowList->labelPopover()->close();
    EXPECT_EQ(HistoryRowEditing::suggestionListHeight(3), 78);
    EXPECT_EQ(HistoryRowEditing::suggestionListHeight(10), 150);
}

// --- Header, failed downloads, hover ----------------------------------------------------------------

TEST_F(HistoryControlsTest, SelectAllOverNothingShownStaysOffAndChecksNothing)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n");
    HistoryHeader &header = *view().header();
    view().toolbar()->search()->setText(QStringLiteral("nothing like it"));
    ASSERT_TRUE(waitFor([&] { return list().rowCount() == 0; }));
    EXPECT_FALSE(header.selectAll()->isChecked());
    // A click switches a check box on before anyone hears of it, so with no row shown it has to be
    // switched off again. Alpha, hidden by the search, must stay unchecked.
    header.selectAll()->click();
    EXPECT_FALSE(header.selectAll()->isChecked());
    EXPECT_TRUE(list().checkedIDs().isEmpty());
}

TEST_F(HistoryControlsTest, ClearAllEmptiesTheSectionWhenTheFileIsAlreadyGone)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n");
    FailedDownloadStore::log(QStringLiteral("https://example.com/x"), QStringLiteral("HTTP Error 403: Forbidden"));
    FailedSection &section = *view().failedSection();
    ASSERT_TRUE(waitFor([&] { return section.isVisible(); }));
    // The section is known to be visible by now. With the file removed behind the tab's back,
    // clearing finds nothing to delete and still has to empty the list.
    ASSERT_TRUE(QFile::remove(FailedDownloadStore::filePath()));
    tab().clearAllFailed();
    EXPECT_TRUE(tab().failedDownloads().isEmpty());
    // Asks whether the section itself is hidden within the view; isVisible() would also be false
    // if only the window were not shown.
    EXPECT_FALSE(section.isVisibleTo(&view()));
}

TEST_F(HistoryControlsTest, TheHoveredRowFollowsThePointer)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n"
             "2024-03-02 09:00,bob,Bob,Bravo,https://example.com/b,20240101,idb,bravo.mp4,,\n");
    HistoryRowList *rows = view().rows();
    // Two rows in turn, so that the second move has to replace the id the first one left.
    for (int row : {0, 1}) {
        const QPoint centre = rows->visualRect(list().index(row)).center();
        // No button is held, which makes this a plain hover. The position is in the viewport's
        // coordinates, the same that visualRect() answers in.
        QMouseEvent move(QEvent::MouseMove, centre, rows->viewport()->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(rows->viewport(), &move);
        EXPECT_EQ(rows->hoveredEntryId(), list().entryAt(row).id);
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(rows, &leave);
    EXPECT_FALSE(rows->hoveredEntryId());
}

// --- Original-source popover ------------------------------------------------------------------------

TEST_F(HistoryControlsTest, ASourceSavesUnderTheIdKeepingTheObtainedAddress)
{
    // The row has an id, "ida", while the older source is filed under the file name: the save has
    // to find the one and write under the other.
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n");
    OriginalSourceStore &store = m_library->originalSources();
    OriginalSource older;
    older.keyType = QStringLiteral("filename");
    older.sourceType = SourceCategory::FilmTV;
    older.title = QStringLiteral("By name");
    older.obtainedURL = QStringLiteral("https://found.example/clip");
    older.addedDate = QStringLiteral("2024-03-01 10:00");
    ASSERT_TRUE(store.appendEvent(QStringLiteral("filename::alpha.mp4"), older));
    // The source goes to the store, where the save is checked, and to the list, whose row the
    // popover opens on.
    list().setOriginalSource(QStringLiteral("filename::alpha.mp4"), older);

    HistoryRowEditing *editing = tab().editing();
    HistoryRowList *rows = view().rows();
    rows->openSourcePopover(0);
    ASSERT_TRUE(rows->sourcePopover());
    EXPECT_EQ(editing->editDraft().title, QStringLiteral("By name"));
    // A title of blanks counts as filled in.
    OriginalSourceDraft draft = editing->editDraft();
    draft.title = QStringLiteral("   ");
    editing->setEditDraft(draft);
    ASSERT_TRUE(editing->saveSource(list().entryAt(0)));

    // Both keys now have a source, and the lookup has to prefer the one under the id.
    const auto saved = store.lookup(QStringLiteral("ida"), QStringLiteral("alpha.mp4"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->keyType, QStringLiteral("video_id"));
    EXPECT_EQ(saved->title, QStringLiteral("   "));
    EXPECT_EQ(saved->obtainedURL, older.obtainedURL);
    // Saving under the id adds a source; the one under the file name is not moved or removed.
    EXPECT_TRUE(store.cache().contains(QStringLiteral("filename::alpha.mp4")));
    EXPECT_EQ(editing->recentlySavedId(), list().entryAt(0).id);

    // A fresh source from "+ add original source" has no address to keep.
    HistoryEntry bare = list().entryAt(0);
    // This copy still has the file name alpha.mp4, so the older source fits it by name. The fresh
    // draft must not take over that source's address.
    bare.videoId = QStringLiteral("other");
    editing->openSource(bare, false);
    draft = OriginalSourceDraft();
    // Notes alone, without a title, are enough for the save to be accepted.
    draft.notes = QStringLiteral("shot by me");
    editing->setEditDraft(draft);
    ASSERT_TRUE(editing->saveSource(bare));
    // No file name is passed, so the older source cannot answer in place of the one just saved.
    EXPECT_FALSE(store.lookup(QStringLiteral("other"), std::nullopt)->obtainedURL);
}

// --- Keys ---------------------------------------------------------------------------------------------

TEST_F(HistoryControlsTest, CtrlFTakesTheKeyboardToTheSearchWithItsTextSelected)
{
    writeLabelRows();
    view().activateWindow();
    // A widget has the keyboard focus only in the active window, and activation comes from the
    // window system some time after it is asked for.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view()));
    QLineEdit *search = view().toolbar()->search();
    search->setText(QStringLiteral("alpha"));
    // Moves the focus off the search first, so that only the shortcut can bring it back.
    view().setFocus();
    ASSERT_FALSE(search->hasFocus());
    QTest::keyClick(&view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(search->selectedText(), QStringLiteral("alpha"));
}

// --- Layout -------------------------------------------------------------------------------------------

TEST_F(HistoryControlsTest, RowsSpanTheListAtTheWindowsLeastWidthInLineWithTheHeader)
{
    writeLabelRows();
    HistoryRowList *rows = view().rows();
    ASSERT_TRUE(waitFor([&] { return list().rowCount() == 3; }));
    // The history window's least width, and wider.
    for (const int width : {600, 900}) {
        view().resize(width, 400);
        // Lets the layout that follows the resize settle before anything is measured.
        QApplication::processEvents();
        EXPECT_FALSE(rows->horizontalScrollBar()->isVisible()) << width;
        // The viewport leaves out a vertical scroll bar, so a row has to fill exactly what remains
        // beside one.
        EXPECT_EQ(rows->visualRect(list().index(0, 0)).width(), rows->viewport()->width()) << width;
    }
}
