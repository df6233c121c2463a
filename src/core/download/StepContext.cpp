/*
 * Lets a step change its item only while the download is current, and gets its failures logged
 * with or without an operation.
 */
#include "core/download/StepContext.h"

#include "core/base/DiagnosticsManager.h"

void StepContext::change(const ItemChange &change) const
{
    // The callback is tested first, so isCurrent is not asked when no one would receive the
    // change.
    if (changeItem && current())
        changeItem(change);
}

void StepContext::logInfo(const QString &message, const Details &scrubbed) const
{
    DiagnosticsManager::shared().log(
        DiagnosticsLevel::Info, DiagnosticsCategory::Download, message, scrubbed, {},
        operation ? std::optional<QString>(operation->id()) : std::nullopt);
}

void StepContext::fail(const QString &message, const Details &scrubbed, const Details &extra) const
{
    if (operation)
        operation->fail(message, scrubbed, extra);
    else
        DiagnosticsManager::shared().log(DiagnosticsLevel::Error, DiagnosticsCategory::Download,
                                         message, scrubbed, extra);
}
