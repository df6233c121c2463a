#pragma once

#include <QList>

// Consecutive runs of `size` items, the last run holding the rest; an empty list gives no runs.
// A size below 1 gives a non-empty list back whole, as one run.
template <typename T>
QList<QList<T>> chunked(const QList<T> &items, qsizetype size)
{
    QList<QList<T>> runs;
    if (items.isEmpty())
        return runs;
    if (size < 1)
        return {items};
    for (qsizetype start = 0; start < items.size(); start += size)
        runs.append(items.mid(start, size));
    return runs;
}
