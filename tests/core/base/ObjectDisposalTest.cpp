#include "core/base/ObjectDisposal.h"
#include "core/base/WorkPool.h"

#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

// A watcher in use (its notifier registered with this thread's loop, a watch held) goes on a
// worker: this thread is never the one that deletes it, its children go with it, and nothing it
// watched reaches anyone afterwards.
TEST(ObjectDisposal, AWatcherInUseIsDeletedOnAWorkerWithItsChildren)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QObject owner;
    auto *watcher = new QFileSystemWatcher(&owner);
    ASSERT_TRUE(watcher->addPath(folder.path()));
    auto *child = new QObject(watcher);
    QSignalSpy changed(watcher, &QFileSystemWatcher::directoryChanged);

    std::atomic<bool> gone = false;
    std::atomic<bool> childGone = false;
    std::atomic<QThread *> deletedOn = nullptr;
    QObject::connect(
        watcher, &QObject::destroyed, watcher,
        [&](QObject *) {
            deletedOn = QThread::currentThread();
            gone = true;
        },
        Qt::DirectConnection);
    QObject::connect(child, &QObject::destroyed, child, [&](QObject *) { childGone = true; }, Qt::DirectConnection);

    ObjectDisposal::deleteOnWorker(watcher);
    EXPECT_TRUE(owner.children().isEmpty());
    QFile made(folder.filePath(QStringLiteral("made.txt")));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    // The children go after the watcher says it is destroyed; the worker is done with both when
    // the pool is idle.
    ASSERT_TRUE(WorkPool::waitForDone(10000));
    EXPECT_TRUE(gone.load());
    EXPECT_TRUE(childGone.load());
    EXPECT_NE(deletedOn.load(), QThread::currentThread());
    EXPECT_NE(deletedOn.load(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
}

TEST(ObjectDisposal, NullIsNothing)
{
    ObjectDisposal::deleteOnWorker(nullptr);
}
