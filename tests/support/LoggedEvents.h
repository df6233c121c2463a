#pragma once

#include "core/base/DiagnosticsManager.h"

#include <QSet>
#include <QString>

// The ids of the diagnostics events in memory whose message is `message`. A job whose end shows
// nothing (a cancelled run) still logs it: a case that checks that nothing showed waits until this
// differs from what it was before the job ended.
inline QSet<QString> loggedEventIds(const QString &message)
{
    QSet<QString> ids;
    for (const DiagnosticsEventMemory &event : DiagnosticsManager::shared().recentEvents()) {
        if (event.persisted.message == message)
            ids.insert(event.persisted.id);
    }
    return ids;
}
