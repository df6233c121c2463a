#pragma once

#include "core/base/DiagnosticsOperationHandle.h"
#include "core/download/ItemChange.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// What the steps of one download's pipeline share with the pipeline that runs them. The steps
// never see the queue: they learn whether their item is still the current download through
// isCurrent, and change it only through changeItem.
struct StepContext
{
    using Details = QMap<QString, QString>;

    // The download's "download item" operation; every event of a step carries its id.
    std::shared_ptr<DiagnosticsOperationHandle> operation;
    // Whether the item is still the queue's current download; asked after every awaited child
    // process. Empty means always.
    std::function<bool()> isCurrent;
    // Applies a change to the item; called on the GUI thread. Empty means nothing is shown.
    std::function<void(const ItemChange &)> changeItem;

    bool current() const { return !isCurrent || isCurrent(); }
    // Passes the change on while the item is current: a cancelled row keeps "Cancelled" even
    // when the stopped child still prints a last progress line.
    void change(const ItemChange &change) const;

    // An info event in the download category under the operation.
    void logInfo(const QString &message, const Details &scrubbed) const;
    // Ends the operation with a failure.
    void fail(const QString &message, const Details &scrubbed, const Details &extra = {}) const;
};
