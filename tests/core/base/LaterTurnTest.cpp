#include "WaitFor.h"

#include "core/base/LaterTurn.h"

#include <QPromise>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

// Work that is done before its answer is attached (a small folder, a list prepared ahead) is the
// case a continuation bound to a context object runs at once, inside the caller.
TEST(LaterTurn, AnAnswerReadyBeforeItIsAttachedStillComesOnALaterTurn)
{
    int answered = 0;
    int value = 0;
    LaterTurn::handBack(QtFuture::makeReadyFuture(7), [&](int v) {
        ++answered;
        value = v;
    });
    bool voidAnswered = false;
    LaterTurn::handBack(QtFuture::makeReadyFuture(), [&] { voidAnswered = true; });
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(voidAnswered);

    ASSERT_TRUE(waitFor([&] { return answered == 1 && voidAnswered; }));
    EXPECT_EQ(value, 7);
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, 1);
}

TEST(LaterTurn, AWorkersAnswerComesOnTheGuiThreadWhenItsWorkEnds)
{
    QThread *answeredOn = nullptr;
    QStringList order;
    QPromise<QString> held;
    held.start();
    LaterTurn::handBack(held.future(), [&](const QString &text) {
        answeredOn = QThread::currentThread();
        order << text;
    });
    LaterTurn::handBack(QtConcurrent::run([] { return QStringLiteral("worker"); }), [&](QString text) {
        order << text;
    });
    ASSERT_TRUE(waitFor([&] { return order.size() == 1; }));
    QThread *finisher = QThread::create([&held] {
        held.addResult(QStringLiteral("held"));
        held.finish();
    });
    finisher->start();
    finisher->wait();
    delete finisher;
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("worker"), QStringLiteral("held")}));
    EXPECT_EQ(answeredOn, QThread::currentThread());
}
