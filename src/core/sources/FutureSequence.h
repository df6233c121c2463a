#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>

#include <utility>

// A future that already holds `value`. (QtFuture::makeReadyFuture would spread a QList over
// several results.)
template <typename T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// Runs `step(item, accumulated)` for each item in turn, each one only after the future of the one
// before has finished, on the thread of `context`. `step` returns QFuture<Acc> with the new
// accumulated value. A step that fails ends the sequence with its failure.
template <typename Item, typename Acc, typename Step>
QFuture<Acc> foldInOrder(QObject *context, const QList<Item> &items, Acc accumulated, Step step,
                         qsizetype index = 0)
{
    if (index >= items.size())
        return readyFuture(std::move(accumulated));
    return step(items.at(index), std::move(accumulated))
        .then(context, [context, items, step, index](Acc next) {
            return foldInOrder(context, items, std::move(next), step, index + 1);
        })
        .unwrap();
}
