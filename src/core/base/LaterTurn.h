#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>

#include <type_traits>
#include <utility>

// Hands a worker's answer to the GUI thread on a later turn of its event loop, always. A future's
// `then(context, ...)` runs its continuation at once, inside the call that attaches it, when the
// work finished before that line: a constructor or a click would then emit the answer before
// anyone connected, and take it in halfway through its own work. Through the application object,
// which lives as long as the loop: whoever the answer is for checks that it is still there.
namespace LaterTurn {

template <typename T, typename Handler>
void handBack(QFuture<T> future, Handler handler)
{
    if constexpr (std::is_void_v<T>) {
        future.then([handler = std::move(handler)]() mutable {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(handler), Qt::QueuedConnection);
        });
    } else {
        future.then([handler = std::move(handler)](T value) mutable {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [handler = std::move(handler), value = std::move(value)]() mutable { handler(std::move(value)); },
                Qt::QueuedConnection);
        });
    }
}

} // namespace LaterTurn
