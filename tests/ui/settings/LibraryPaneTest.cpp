/*
 * Drives the Library settings pane as a user would, over a real library in a temporary home.
 * Clicks on widgets found by object name go through the presenter to the settings or, for folder
 * changes and rescans, to the spy. Files chosen for adoption come back through a callback into
 * `adopted`. Untracked scans, folder switches and rebuilds finish after the click, so the tests
 * run the event loop until they end before reading the outcome; file dialogs are answered in
 * advance.
 */
#include "WaitFor.h"

#include "core/adoption/BatchAdoptModel.h"
#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"
#include "core/records/Library.h"
#include "ui/adoption/AdoptionServices.h"
#include "ui/adoption/BatchAdoptView.h"
#include "ui/settings/LibraryPanePresenter.h"
#include "ui/settings/LibrarySettingsView.h"
#include "ui/settings/UntrackedClipsModel.h"
#include "ui/settings/UntrackedClipsSheet.h"
#include "ui/widgets/FileDialogs.h"

#include "LibraryPaneSpy.h"
#include "TempHome.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// No pane is built in SetUp, because some tests first write settings, folders or logs for it to
// find. The pane is a local variable of the test, so it is gone before TearDown releases the spy
// and the library.
class LibraryPaneTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        library = std::make_unique<Library>(settings());
        backend = std::make_unique<LibraryPaneSpy>(*library);
    }
    void TearDown() override
    {
        backend.reset();
        library.reset();
        TempHomeTest::TearDown();
    }

    // A pane over the spy; the files handed on for adoption land in `adopted`, and `adoptFiles`,
    // when given, then presents them.
    std::unique_ptr<LibrarySettingsView> makePane(std::function<void(const QStringList &, QWidget *)> adoptFiles = {})
    {
        auto pane = std::make_unique<LibrarySettingsView>(
            new LibraryPanePresenter(*backend, settings()), [] {},
            [this, adoptFiles](const QStringList &files, QWidget *over) {
                // Recorded on each call, so a test can check the number of handovers as well as
                // the files. An empty std::function would throw if called, hence the condition
                // before presenting them.
                adopted.append(files);
                if (adoptFiles)
                    adoptFiles(files, over);
            });
        pane->show();
        return pane;
    }

    // A missing widget fails the test with its name, but EXPECT does not stop the test and null is
    // returned. The default QWidget is enough for clicks and visibility; reading a text or a
    // checked state needs the real type.
    template <typename T = QWidget>
    static T *find(const QWidget *pane, const QString &name)
    {
        T *w = pane->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    std::unique_ptr<Library> library;
    std::unique_ptr<LibraryPaneSpy> backend;
    QList<QStringList> adopted;
};

TEST_F(LibraryPaneTest, AFreshInstallShowsTheDefaultFolderAndNothingToUndo)
{
    auto pane = makePane();
    EXPECT_EQ(find<QLabel>(pane.get(), QStringLiteral("folderPath"))->text(), QStringLiteral("~/Videos/Corvantis"));
    EXPECT_FALSE(find(pane.get(), QStringLiteral("reset"))->isVisible());
    EXPECT_FALSE(find(pane.get(), QStringLiteral("moveStatus"))->isVisible());
    EXPECT_FALSE(find(pane.get(), QStringLiteral("recentLibraries"))->isVisible());
    EXPECT_EQ(find<QLabel>(pane.get(), QStringLiteral("rebuildExplanation"))->text(),
              QStringLiteral("restore working log from permanent backup"));
    EXPECT_TRUE(find<QAbstractButton>(pane.get(), QStringLiteral("externalFriendly"))->isChecked());
    EXPECT_FALSE(find<QAbstractButton>(pane.get(), QStringLiteral("strictLocal"))->isChecked());
}

TEST_F(LibraryPaneTest, ResetWritesTheDefaultOnceThroughTheLibraryAndKeepsTheRecentList)
{
    library->setFolder(homePath(QStringLiteral("Clips")));
    settings().setRecentLibraryFolders(QStringLiteral("/mnt/old"));
    auto pane = makePane();
    LibraryPanePresenter &model = *pane->presenter();
    EXPECT_EQ(model.folderText(), QStringLiteral("~/Clips"));
    QWidget *reset = find(pane.get(), QStringLiteral("reset"));
    ASSERT_TRUE(reset->isVisible());

    QTest::mouseClick(reset, Qt::LeftButton);
    // The reset goes through the spy as one write of an empty string, which removes the stored key
    // instead of storing the default path.
    EXPECT_EQ(backend->foldersWritten, QStringList{QString()});
    EXPECT_FALSE(settings().contains(Defaults::Key::DownloadFolderPath));
    EXPECT_EQ(model.moveStatus(), QStringLiteral("reset to default"));
    EXPECT_EQ(find<QLabel>(pane.get(), QStringLiteral("moveStatus"))->text(), QStringLiteral("reset to default"));
    EXPECT_EQ(find<QLabel>(pane.get(), QStringLiteral("folderPath"))->text(), QStringLiteral("~/Videos/Corvantis"));
    EXPECT_FALSE(reset->isVisible());
    EXPECT_EQ(settings().recentLibraryFolders(), QStringLiteral("/mnt/old"));
    EXPECT_EQ(model.recentFoldersExcludingCurrent(), QStringList{QStringLiteral("/mnt/old")});

    // Written elsewhere, even as the default folder spelled out, the choice can be undone again.
    settings().setDownloadFolderPath(Library::defaultFolder());
    // The button follows whether a folder is stored, not whether it differs from the default. The
    // settings are written directly here, so the pane has to notice a change it did not make, and
    // the spy does not count it: its 2 writes are the two resets.
    EXPECT_TRUE(reset->isVisible());
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(backend->foldersWritten.size(), 2);
    EXPECT_EQ(library->folder(), Library::defaultFolder());
    EXPECT_FALSE(reset->isVisible());
}

TEST_F(LibraryPaneTest, AModeChangeIsStoredExplainedAndRescansOnce)
{
    auto pane = makePane();
    auto *strict = find<QAbstractButton>(pane.get(), QStringLiteral("strictLocal"));
    auto *explanation = find<QLabel>(pane.get(), QStringLiteral("modeExplanation"));
    EXPECT_TRUE(explanation->text().startsWith(QStringLiteral("allow external files:")));

    QTest::mouseClick(strict, Qt::LeftButton);
    EXPECT_EQ(settings().reconcileLibraryLocationMode(), QStringLiteral("strictLocal"));
    EXPECT_EQ(explanation->text(),
              QStringLiteral("home library only: warn when a logged file is missing from your Corvantis library folder."));
    EXPECT_EQ(backend->scansRequested, 1);

    // The segment already chosen changes nothing.
    QTest::mouseClick(strict, Qt::LeftButton);
    EXPECT_EQ(backend->scansRequested, 1);

    // An unexpected stored value reads as the friendly mode.
    settings().setReconcileLibraryLocationMode(QStringLiteral("sideways"));
    // Written straight to the settings with the pane open: "sideways" is neither known mode, and
    // both the explanation and the chosen segment fall back to the friendly mode without a click.
    EXPECT_TRUE(explanation->text().startsWith(QStringLiteral("allow external files:")));
    EXPECT_TRUE(find<QAbstractButton>(pane.get(), QStringLiteral("externalFriendly"))->isChecked());
}

TEST_F(LibraryPaneTest, AScanShowsItsIndicatorThenTheSheetWhichEveryWayOfClosingClears)
{
    writeFile(QStringLiteral("outside/one.mp4"), "x");
    auto pane = makePane();
    QWidget *scan = find(pane.get(), QStringLiteral("scanFolder"));
    QWidget *indicator = find(pane.get(), QStringLiteral("scanIndicator"));
    EXPECT_FALSE(indicator->isVisible());

    // A cancelled dialog starts nothing.
    FileDialogs::setNextAnswerForTesting(std::nullopt);
    QTest::mouseClick(scan, Qt::LeftButton);
    EXPECT_FALSE(pane->presenter()->isScanningUntracked());
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(pane->presenter()->untrackedResults());

    // Each round scans again and closes the sheet another way. All must end alike: results
    // cleared, sheet pointer null, sheet deleted and nothing adopted.
    const struct
    {
        const char *way;
        std::function<void(UntrackedClipsSheet *)> close;
    } ways[] = {
        {"done", [](UntrackedClipsSheet *sheet) { QTest::mouseClick(sheet->doneButton(), Qt::LeftButton); }},
        {"Escape", [](UntrackedClipsSheet *sheet) { QTest::keyClick(sheet, Qt::Key_Escape); }},
        {"the window's close button", [](UntrackedClipsSheet *sheet) { sheet->close(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        FileDialogs::setNextAnswerForTesting(homePath(QStringLiteral("outside")));
        QTest::mouseClick(scan, Qt::LeftButton);
        EXPECT_TRUE(pane->presenter()->isScanningUntracked());
        EXPECT_TRUE(indicator->isVisible());
        EXPECT_FALSE(scan->isVisible());

        ASSERT_TRUE(waitFor([&] { return pane->untrackedSheet() != nullptr; }));
        EXPECT_TRUE(scan->isVisible());
        EXPECT_FALSE(indicator->isVisible());
        ASSERT_TRUE(pane->presenter()->untrackedResults());
        EXPECT_EQ(pane->presenter()->untrackedResults()->untracked,
                  QStringList{homePath(QStringLiteral("outside/one.mp4"))});

        QPointer<UntrackedClipsSheet> sheet = pane->untrackedSheet();
        ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
        way.close(sheet);
        EXPECT_FALSE(pane->presenter()->untrackedResults());
        EXPECT_EQ(pane->untrackedSheet(), nullptr);
        // The sheet is deleted later, through a posted event. Sending the DeferredDelete events
        // here carries that out at once; no event loop would get to it before the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sheet.isNull());
    }
    EXPECT_TRUE(adopted.isEmpty());
}

TEST_F(LibraryPaneTest, APaneClosedWhileItScansDropsTheResult)
{
    for (int i = 0; i < 50; ++i)
        writeFile(QStringLiteral("outside/sub%1/clip %1.mp4").arg(i), "x");
    auto pane = makePane();
    FileDialogs::setNextAnswerForTesting(homePath(QStringLiteral("outside")));
    QTest::mouseClick(find(pane.get(), QStringLiteral("scanFolder")), Qt::LeftButton);
    // Without a scan under way at this point the rest would prove nothing.
    ASSERT_TRUE(pane->presenter()->isScanningUntracked());
    pane.reset();
    // The worker ends and its result finds nobody to hand it to.
    WorkPool::waitForDone();
    // Comes after the wait for the worker: a result it posted is delivered now, when the pane no
    // longer exists. The deferred deletions follow, so that their effects also fall inside this
    // test.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(adopted.isEmpty());
}

TEST_F(LibraryPaneTest, AdoptSelectedHandsTheSelectedFilesOnInNameOrderAndClosesTheSheet)
{
    // The names mix upper and lower case, which the order checked at the end depends on. e.wav
    // lies in a subfolder, so the scan has to go down into it, while its row shows the bare file
    // name.
    for (const char *name : {"Clip A.mp4", "alpha.mp4", "clip B.mp4", "d.mov", "sub/e.wav"})
        writeFile(QStringLiteral("outside/") + QLatin1String(name), "x");
    // The batch adoption sheet as the application builds it over the settings window; it is not
    // shown, so it probes and reads nothing.
    QPointer<BatchAdoptView> batch;
    auto pane = makePane([this, &batch](const QStringList &files, QWidget *over) {
        batch = new BatchAdoptView(files, {}, AdoptionServices{*library, settings(), {}}, over);
    });
    FileDialogs::setNextAnswerForTesting(homePath(QStringLiteral("outside")));
    QTest::mouseClick(find(pane.get(), QStringLiteral("scanFolder")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pane->untrackedSheet() != nullptr; }));

    UntrackedClipsSheet *sheet = pane->untrackedSheet();
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    EXPECT_FALSE(sheet->adoptButton()->isVisible());
    EXPECT_TRUE(sheet->selectAllButton()->isVisible());
    // Rows as a user presses them: the heading is row 0.
    const auto press = [sheet](const QString &name) {
        // Finds the row by the text it shows and clicks the middle of it. Scrolling comes first
        // because a row outside the view has no spot to click, and the click goes to the viewport,
        // which is the widget that receives mouse events in a QListView.
        for (int row = 0; row < sheet->model().rowCount(); ++row) {
            const QModelIndex index = sheet->model().index(row);
            if (index.data().toString() == name) {
                sheet->list()->scrollTo(index);
                QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {},
                                  sheet->list()->visualRect(index).center());
                return;
            }
        }
        ADD_FAILURE() << name.toStdString();
    };

    QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
    // Five files were written and a press toggles its row: 5 after selecting all, 4 after d.mov, 5
    // after d.mov again. Pressing each of the five then leaves 0, and the label and the adopt
    // button vanish.
    EXPECT_EQ(sheet->selectedLabel()->text(), QStringLiteral("5 selected"));
    press(QStringLiteral("d.mov"));
    EXPECT_EQ(sheet->selectedLabel()->text(), QStringLiteral("4 selected"));
    press(QStringLiteral("d.mov"));
    EXPECT_EQ(sheet->selectedLabel()->text(), QStringLiteral("5 selected"));
    for (const char *name : {"Clip A.mp4", "alpha.mp4", "clip B.mp4", "d.mov", "e.wav"})
        press(QLatin1String(name));
    EXPECT_FALSE(sheet->adoptButton()->isVisible());
    EXPECT_FALSE(sheet->selectedLabel()->isVisible());

    for (const char *name : {"clip B.mp4", "alpha.mp4", "Clip A.mp4"})
        press(QLatin1String(name));
    EXPECT_EQ(sheet->selectedLabel()->text(), QStringLiteral("3 selected"));
    ASSERT_TRUE(sheet->adoptButton()->isVisible());
    QTest::mouseClick(sheet->adoptButton(), Qt::LeftButton);

    // Name order here goes by character code, with capitals first: C is 67, a is 97 and c is 99,
    // so "Clip A" comes before "alpha" and "clip B" last. Without regard to case, alpha would come
    // first.
    const QStringList inNameOrder{homePath(QStringLiteral("outside/Clip A.mp4")),
                                  homePath(QStringLiteral("outside/alpha.mp4")),
                                  homePath(QStringLiteral("outside/clip B.mp4"))};
    EXPECT_EQ(adopted, QList<QStringList>{inNameOrder});
    EXPECT_FALSE(pane->presenter()->untrackedResults());
    EXPECT_EQ(pane->untrackedSheet(), nullptr);
    ASSERT_FALSE(batch.isNull());
    // The parent is the window and not the sheet, which has just closed; a child of the sheet
    // would be deleted along with it.
    EXPECT_EQ(batch->parentWidget(), pane->window());
    EXPECT_EQ(batch->items().files(), inNameOrder);
    delete batch;
}

TEST_F(LibraryPaneTest, EmptyAndOnlyTrackedResultsShowNoFooterButtons)
{
    // A logged clip, read through the library's entries.
    writeFile(QStringLiteral("Videos/Corvantis/_library/Corvantis_downloads.csv"),
              "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
              "2024-05-01 10:00,@ed,Ed,Kept,https://example.com/v/1,2024-04-30,abc12345,kept.mp4,,\n");
    // The library was built in SetUp, before this log was written, so it has to read its entries
    // again.
    library->reloadEntries();
    // Matches the logged kept.mp4 although the case of the name differs.
    writeFile(QStringLiteral("known/Kept.MP4"), "x");
    // Tracked by its id: the name is not in the log, but abc12345 between the brackets is the
    // logged video_id.
    writeFile(QStringLiteral("known/renamed [abc12345].mov"), "x");
    writeFile(QStringLiteral("nothing/readme.txt"), "x");
    auto pane = makePane();

    struct
    {
        const char *folder;
        bool empty;
    } const cases[] = {{"nothing", true}, {"known", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        FileDialogs::setNextAnswerForTesting(homePath(QLatin1String(c.folder)));
        QTest::mouseClick(find(pane.get(), QStringLiteral("scanFolder")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return pane->untrackedSheet() != nullptr; }));
        QPointer<UntrackedClipsSheet> sheet = pane->untrackedSheet();
        ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
        // `nothing` holds a text file, which is no clip, so the sheet shows its empty state.
        // `known` holds two tracked clips: there are rows, yet nothing to select, so the footer
        // buttons are missing in both cases.
        EXPECT_EQ(sheet->emptyState() != nullptr, c.empty);
        EXPECT_FALSE(sheet->selectAllButton()->isVisible());
        EXPECT_FALSE(sheet->adoptButton()->isVisible());
        if (!c.empty) {
            EXPECT_EQ(pane->presenter()->untrackedResults()->tracked.size(), 2);
            EXPECT_EQ(sheet->model().index(0).data().toString(), QStringLiteral("already tracked -- 2"));
            // Tracked rows cannot be pressed.
            sheet->model().press(1);
            EXPECT_EQ(sheet->model().selectedCount(), 0);
        }
        // "done" closes the sheet and clears the results.
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        EXPECT_FALSE(pane->presenter()->untrackedResults());
        EXPECT_EQ(pane->untrackedSheet(), nullptr);
    }
}

TEST_F(LibraryPaneTest, ChangeSwitchesToThePickedFolderAndTheRecentButtonSwitchesBack)
{
    const QString first = homePath(QStringLiteral("First"));
    const QString second = homePath(QStringLiteral("Second"));
    library->setFolder(first);
    auto pane = makePane();

    // The folder in force, picked again, changes nothing.
    FileDialogs::setNextAnswerForTesting(first);
    QTest::mouseClick(find(pane.get(), QStringLiteral("change")), Qt::LeftButton);
    EXPECT_EQ(backend->foldersWritten.size(), 0);

    FileDialogs::setNextAnswerForTesting(second);
    // First has no files to move and Second has no log to join, so no question needs an answer
    // here.
    QTest::mouseClick(find(pane.get(), QStringLiteral("change")), Qt::LeftButton);
    EXPECT_EQ(library->folder(), second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->presenter()->isBusy(); }, kEventLimitMs));
    EXPECT_EQ(find<QLabel>(pane.get(), QStringLiteral("folderPath"))->text(), QStringLiteral("~/Second"));
    ASSERT_TRUE(find(pane.get(), QStringLiteral("recentLibraries"))->isVisible());

    // A recent folder's button has the folder's full path as its object name. First joined the
    // list when the pane left it.
    QTest::mouseClick(find(pane.get(), first), Qt::LeftButton);
    EXPECT_EQ(library->folder(), first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->presenter()->isBusy(); }, kEventLimitMs));
    EXPECT_EQ(pane->presenter()->recentFoldersExcludingCurrent(), QStringList{second});
}

TEST_F(LibraryPaneTest, RebuildSaysWhyItDidNothing)
{
    auto pane = makePane();
    auto *explanation = find<QLabel>(pane.get(), QStringLiteral("rebuildExplanation"));
    QTest::mouseClick(find(pane.get(), QStringLiteral("rebuild")), Qt::LeftButton);
    // The temporary home has no master log. The label gives that reason in place of its usual
    // text, and the highlight does not come on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return explanation->text() == QStringLiteral("no master log found"); }, kEventLimitMs));
    EXPECT_FALSE(pane->presenter()->rebuildFlashed());
}

} // namespace
