#pragma once

#include "core/base/RedownloadBatchInfo.h"
#include "core/records/HistoryEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The re-download of checked history entries: which addresses are new, which already have a file
// in the library, which entries have no address to fetch, and the dialog's wording for that
// split. Pure rules on values, any thread; the history tab decides when to ask and posts the batch.
namespace RedownloadPlan {

struct Plan
{
    QList<RedownloadBatchInfo::Item> newItems;      // no file in the library
    QList<RedownloadBatchInfo::Item> existingItems; // the file is already there
    int skipCount = 0;                              // entries without an http address
};

// fileExists answers whether an entry's file is found in the library.
Plan prepare(const QList<HistoryEntry> &checked, const std::function<bool(const HistoryEntry &)> &fileExists);

enum class Next {
    Nothing, // no items at all
    FireAll, // only new items, nothing skipped: posted without asking
    Confirm, // the dialog asks
};
Next next(const Plan &plan);

// The batch posted for the choice made; none when it holds no item.
std::optional<RedownloadBatchInfo> batch(const Plan &plan, bool includeExisting);

QString dialogTitle(const Plan &plan);
QString dialogMessage(const Plan &plan);
// The buttons, left to right, the last one cancelling: "re-download", "cancel"; or
// "skip existing (N)", "replace all", "cancel".
QStringList dialogButtons(const Plan &plan);

} // namespace RedownloadPlan
