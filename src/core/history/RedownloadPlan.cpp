/*
 * Sorts checked history entries into new, existing and skipped, and derives the rest from that
 * split. prepare() builds the Plan, next() tells whether to ask, the dialog functions word the
 * question, and batch() turns the answer into what is posted.
 */
#include "core/history/RedownloadPlan.h"

namespace RedownloadPlan {

namespace {

// Zero takes the plural too: "0 files", "1 file", "2 files".
QString plural(qsizetype count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

} // namespace

Plan prepare(const QList<HistoryEntry> &checked, const std::function<bool(const HistoryEntry &)> &fileExists)
{
    Plan plan;
    for (const HistoryEntry &entry : checked) {
        const QString url = entry.url.trimmed();
        // Tested before fileExists is called, so an entry without an address is counted as skipped
        // even if its file exists.
        if (url.isEmpty() || !url.startsWith(QLatin1String("http"))) {
            ++plan.skipCount;
            continue;
        }
        RedownloadBatchInfo::Item item{url, entry.projectTag};
        (fileExists(entry) ? plan.existingItems : plan.newItems).append(item);
    }
    return plan;
}

// Two new items fire at once; the same two with one skipped entry ask first. Skipped entries alone
// give Nothing.
Next next(const Plan &plan)
{
    if (plan.newItems.isEmpty() && plan.existingItems.isEmpty())
        return Next::Nothing;
    if (plan.existingItems.isEmpty() && plan.skipCount == 0)
        return Next::FireAll;
    return Next::Confirm;
}

std::optional<RedownloadBatchInfo> batch(const Plan &plan, bool includeExisting)
{
    RedownloadBatchInfo info;
    info.items = plan.newItems;
    // Existing items follow the new ones, and duplicates are kept.
    if (includeExisting)
        info.items += plan.existingItems;
    if (info.items.isEmpty())
        return std::nullopt;
    info.skippedCount = plan.skipCount;
    return info;
}

QString dialogTitle(const Plan &plan)
{
    if (plan.existingItems.isEmpty())
        return QStringLiteral("re-download %1 item%2?").arg(plan.newItems.size()).arg(plural(plan.newItems.size()));
    return QStringLiteral("%1 file%2 already exist")
        .arg(plan.existingItems.size())
        .arg(plural(plan.existingItems.size()));
}

QString dialogMessage(const Plan &plan)
{
    const QString skipNote = plan.skipCount < 1
        ? QString()
        : QStringLiteral(" %1 item%2 without URLs will also be skipped.").arg(plan.skipCount).arg(plural(plan.skipCount));
    // Drops the leading space that joins the note to a preceding sentence; an empty note stays
    // empty.
    if (plan.existingItems.isEmpty())
        return skipNote.mid(1);
    return QStringLiteral("%1 new file%2 will also be downloaded.")
               .arg(plan.newItems.size())
               .arg(plural(plan.newItems.size()))
        + skipNote;
}

QStringList dialogButtons(const Plan &plan)
{
    if (plan.existingItems.isEmpty())
        return {QStringLiteral("re-download"), QStringLiteral("cancel")};
    return {QStringLiteral("skip existing (%1)").arg(plan.existingItems.size()), QStringLiteral("replace all"),
            QStringLiteral("cancel")};
}

} // namespace RedownloadPlan
