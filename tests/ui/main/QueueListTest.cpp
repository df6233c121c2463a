/*
 * Edits the queue and checks that the row model, and the widgets QueueListView makes from it,
 * follow with no more change than needed. A change goes from m_queue through the presenter's row
 * model to the view, and the title helpers read the last two separately, so a failure shows which
 * one fell behind. Queue order and display order differ: edits address the queue by position or
 * id, while the model and the view count rows as displayed.
 */
#include "WaitFor.h"
#include "NamedItem.h"
#include "WindowModelTest.h"

#include "core/download/QueueListModel.h"
#include "ui/main/QueueListPresenter.h"
#include "ui/main/QueueListView.h"
#include "ui/main/QueueRow.h"

#include <QAbstractItemModelTester>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// The queue list over its model: rows in display order that follow the model's per-row changes.
class QueueListTest : public WindowModelTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: m_model and m_queue, used from here on, come from the base
        // fixture.
        WindowModelTest::SetUp();
        m_rows = m_model->queueList()->queueRows();
        // Attached while the list is still unfilled, so it watches each change the tests make. In
        // Fatal mode an inconsistent model signal aborts the run at once.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_view = std::make_unique<QueueListView>(m_model->queueList());
        m_view->resize(480, 300);
        m_view->show();
    }

    void TearDown() override
    {
        // The view and the tester go first, since both refer to the row model reached through the
        // base fixture's m_model.
        m_view.reset();
        m_tester.reset();
        WindowModelTest::TearDown();
    }

    // Gives the position in the queue, not the displayed row, as m_queue's list and edit need it.
    // A title that is not queued gives -1, which is no valid position, so callers pass titles they
    // have put in.
    int rowOf(const QString &title) const
    {
        for (int row = 0; row < int(m_queue->list.size()); ++row) {
            if (m_queue->list.at(row).title == title)
                return row;
        }
        return -1;
    }

    // Read from the row widgets in the view's order, to be held against modelTitles().
    QStringList shownTitles() const
    {
        QStringList titles;
        for (QueueRow *row : m_view->rows())
            titles.append(row->item().title);
        return titles;
    }

    QStringList modelTitles() const
    {
        QStringList titles;
        for (int row = 0; row < m_rows->rowCount(); ++row)
            titles.append(m_rows->index(row, 0).data(QueueListModel::TitleRole).toString());
        return titles;
    }

    // Borrowed from the presenter and not deleted here.
    QAbstractItemModel *m_rows = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QueueListView> m_view;
};

TEST_F(QueueListTest, ARowComesAndGoesWithItsItemInDisplayOrder)
{
    m_queue->setList({namedItem(QStringLiteral("A"), DownloadState::error(QStringLiteral("HTTP Error 403: Forbidden"))),
                      namedItem(QStringLiteral("B"), DownloadState::idle()),
                      namedItem(QStringLiteral("C"), DownloadState::downloading())});
    // Queued as A, B, C but shown the other way round: running, waiting, failed.
    EXPECT_EQ(modelTitles(), QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(shownTitles(), modelTitles());

    // A new waiting item joins the waiting rows in queue order; finished and failed ones mix.
    m_queue->enqueue(namedItem(QStringLiteral("D"), DownloadState::idle()));
    m_queue->enqueue(namedItem(QStringLiteral("E"), DownloadState::complete()));
    // D is queued behind the failed A yet shown ahead of it, because waiting rows come first. The
    // complete E follows A by queue order.
    EXPECT_EQ(modelTitles(), QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("E")}));
    EXPECT_EQ(shownTitles(), modelTitles());

    m_queue->remove(m_queue->list.at(rowOf(QStringLiteral("B"))).id);
    EXPECT_EQ(modelTitles(), QStringList({QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("E")}));
    EXPECT_EQ(shownTitles(), modelTitles());

    m_queue->setList({});
    EXPECT_TRUE(shownTitles().isEmpty());
    // With no rows left the view hides itself instead of staying as an empty area.
    EXPECT_FALSE(m_view->isVisible());
}

TEST_F(QueueListTest, AProgressTickChangesItsOwnRowOnly)
{
    QueueItem running = namedItem(QStringLiteral("running"), DownloadState::downloading());
    running.statusMessage = QStringLiteral("Downloading...");
    m_queue->setList({namedItem(QStringLiteral("done"), DownloadState::complete()), running,
                      namedItem(QStringLiteral("next"), DownloadState::idle()),
                      namedItem(QStringLiteral("later"), DownloadState::idle())});
    m_queue->setCurrent(m_queue->list.at(rowOf(QStringLiteral("running"))).id);
    // Row positions mean nothing before the first layout. Recorded too early, they would change
    // later for reasons other than the tick.
    ASSERT_TRUE(waitFor([&] { return m_view->rows().last()->height() > 0; }));
    deliverPending(); // the layout passes the rows asked for
    // These pointers are compared again after the tick, which shows that no row widget was
    // replaced.
    const QList<QueueRow *> before = m_view->rows();
    QList<QRect> geometries;
    for (QueueRow *row : before)
        geometries.append(QRect(row->mapTo(m_view.get(), QPoint()), row->size()));

    // The spies start after the set-up, so they count only what the tick causes.
    QSignalSpy changed(m_rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reordered(m_rows, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(m_rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m_rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_rows, &QAbstractItemModel::rowsRemoved);
    // The item is second in the queue but first on display. Its two changed fields must reach the
    // view as a single dataChanged.
    m_queue->edit(rowOf(QStringLiteral("running")), [](QueueItem &item) {
        item.progress = 42;
        item.statusMessage = QStringLiteral("42% of 10 MiB");
    });
    deliverPending(); // whatever the tick set off has been delivered

    ASSERT_EQ(changed.count(), 1);
    // The signal's first two arguments are the corners of the changed range; both must be row 0,
    // or other rows would be refreshed too.
    const QModelIndex from = changed.first().at(0).value<QModelIndex>();
    const QModelIndex to = changed.first().at(1).value<QModelIndex>();
    EXPECT_EQ(from.row(), 0); // the running row stands first
    EXPECT_EQ(to.row(), 0);
    // A reordering, a reset or a remove-and-insert could show the same text, but would disturb
    // rows the tick does not concern.
    EXPECT_EQ(reordered.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);

    // The same row widgets, where they were; only the ticked one shows the new progress.
    const QList<QueueRow *> after = m_view->rows();
    ASSERT_EQ(after, before);
    for (int row = 0; row < after.size(); ++row)
        EXPECT_EQ(QRect(after.at(row)->mapTo(m_view.get(), QPoint()), after.at(row)->size()), geometries.at(row)) << row;
    EXPECT_EQ(after.first()->findChild<QProgressBar *>()->value(), 42);
}

TEST_F(QueueListTest, AnItemThatChangesGroupMovesItsOwnRow)
{
    m_queue->setList({namedItem(QStringLiteral("done"), DownloadState::complete()),
                      namedItem(QStringLiteral("running"), DownloadState::downloading()),
                      namedItem(QStringLiteral("next"), DownloadState::idle())});
    m_queue->setCurrent(m_queue->list.at(rowOf(QStringLiteral("running"))).id);
    // Display order is running, next, done, so the complete item has the last row.
    QueueRow *done = m_view->rows().last();
    // Sets the copied mark, which lives in the row widget: a row made anew for the same item would
    // lose it.
    done->findChild<QToolButton *>(QStringLiteral("copyAttribution"))->click();
    QueueRow *running = m_view->rows().first();
    EXPECT_EQ(running->visibleControls(), QStringList{QStringLiteral("cancel")});

    // The running download ends and the next one starts: each row moves as its item does.
    m_queue->edit(rowOf(QStringLiteral("running")), [](QueueItem &item) { item.state = DownloadState::complete(); });
    // The ended item stops being the current one before the next takes over.
    m_queue->setCurrent({});
    m_queue->edit(rowOf(QStringLiteral("next")), [](QueueItem &item) { item.state = DownloadState::fetchingMetadata(); });
    m_queue->setCurrent(m_queue->list.at(rowOf(QStringLiteral("next"))).id);
    // Both finished items share the last block, and "done" stands before "running" because it was
    // queued first.
    EXPECT_EQ(modelTitles(), QStringList({QStringLiteral("next"), QStringLiteral("done"), QStringLiteral("running")}));
    EXPECT_EQ(shownTitles(), modelTitles());

    // Rows are moved, not made again: the copied check mark stays with its row.
    EXPECT_TRUE(m_view->rows().contains(done));
    EXPECT_TRUE(done->copiedAttribution());
    // The same widget has moved from first to third place, and its controls changed from cancel to
    // copyAttribution along with the state.
    EXPECT_EQ(m_view->rows().at(2), running);
    EXPECT_EQ(running->visibleControls(), QStringList{QStringLiteral("copyAttribution")});
    EXPECT_EQ(m_view->rows().first()->visibleControls(), QStringList{QStringLiteral("cancel")});
}
