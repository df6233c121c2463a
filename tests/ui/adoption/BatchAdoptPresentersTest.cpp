/*
 * Opens the batch adoption sheet from its two entry points: a file list set on the main window's
 * drops presenter, and a folder dropped on the history tab. Each test finds the sheet among the
 * view's children, ends it as a user would and then watches two QPointers. The sheet goes first;
 * its model follows when the scan it started has run out. The library and the endpoint overrides
 * have to stay in place until then, which is why the tests wait for both.
 */
#include "WaitFor.h"
#include "../main/FakeQueue.h"
#include "../HandedServices.h"
#include "TempHome.h"

#include "core/adoption/BatchAdoptModel.h"
#include "core/base/Defaults.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolInstallFlow.h"
#include "ui/adoption/BatchAdoptSheetPresenter.h"
#include "ui/adoption/BatchAdoptView.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/HistoryTabView.h"
#include "ui/main/ContentView.h"
#include "ui/main/DropsPresenter.h"
#include "ui/main/MainWindowPresenter.h"

#include "OfflineEndpoints.h"

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The two windows that present the batch sheet: each shows it over the files it was given, with
// the library the application handed them, and takes it down when its "close" asks.
class BatchAdoptPresentersTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // A sheet scans without being told to, so the endpoints are redirected before a test can
        // open one.
        pointAdoptionEndpointsNowhere();
        m_library = std::make_unique<Library>(settings());
        QDir().mkpath(m_library->folder());
        // One byte each is enough: the tests look at the file count and at lifetimes, not at what
        // the scan finds.
        m_files = {writeFile(QStringLiteral("drop/one.mp4"), "x"), writeFile(QStringLiteral("drop/two.mov"), "x")};
    }

    void TearDown() override
    {
        Endpoints::clearOverrides();
        m_library.reset();
        TempHomeTest::TearDown();
    }

    // Polls because the sheet may appear after the call that asked for it. Returns null once the
    // time limit has passed, so callers assert on the result.
    static BatchAdoptView *sheetOver(QWidget &window)
    {
        BatchAdoptView *sheet = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (sheet = window.findChild<BatchAdoptView *>()) != nullptr; }, kEventLimitMs);
        return shown ? sheet : nullptr;
    }

    QStringList m_files;
};

} // namespace

TEST_F(BatchAdoptPresentersTest, TheMainWindowPresentsAndClosesTheSheet)
{
    BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
    installStandInTools();
    m_library->reloadEntries();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_library->entriesReady(); }, kEventLimitMs));
    ToolInstallFlow tools{ToolLocator::process(), settings(), [this] { return library().folder(); }};
    auto *model = new MainWindowPresenter(new FakeQueue, &tools, *m_library, settings());
    {
        // The inner block destroys the view before tools goes out of scope and before the system
        // root is reset.
        ContentView view(model, HandedServices::navigator());
        view.show();
        model->drops()->setBatchAdoptFiles(m_files);
        QPointer<BatchAdoptView> sheet = sheetOver(view);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->headerCountLabel()->text(), QStringLiteral("2 media files found"));
        // Compares addresses: the sheet must work on the fixture's own library, not on another one
        // over the same folder.
        EXPECT_EQ(&sheet->sheet().library(), m_library.get());
        QPointer<BatchAdoptModel> items = &sheet->items();
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        // Checked without a wait: the click itself clears the file list, while the sheet's
        // deletion needs the event loop.
        EXPECT_FALSE(model->drops()->batchAdoptFiles());
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, kEventLimitMs));
        // The scan it started runs to its end, then its model goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return items.isNull(); }, kEventLimitMs));
    }
    BinaryManager::setSystemRoot({});
}

TEST_F(BatchAdoptPresentersTest, TheHistoryTabPresentsAndClosesTheSheet)
{
    LibraryWatcher watcher(*m_library);
    HistoryTabView view(new HistoryTabPresenter(HandedServices::over(*m_library, watcher), new HistoryListModel(*m_library)));
    view.show();
    QMimeData data;
    // absolutePath leaves out the file name, so the drop holds one URL, the folder "drop". The
    // count of 2 below shows that the folder was expanded into its files.
    data.setUrls({QUrl::fromLocalFile(QFileInfo(m_files.first()).absolutePath())});
    ASSERT_TRUE(view.tabModel()->handleDrop(data));
    QPointer<BatchAdoptView> sheet = sheetOver(view);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->headerCountLabel()->text(), QStringLiteral("2 media files found"));
    QPointer<BatchAdoptModel> items = &sheet->items();
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, kEventLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return items.isNull(); }, kEventLimitMs));
    EXPECT_FALSE(view.tabModel()->batchAdoptFiles());
}
