#pragma once

#include "core/base/DiagnosticsTypes.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// What one diagnostics event writes to disk. Only reduced values live in details.
struct DiagnosticsEventPersisted
{
    QString id;        // upper-case UUID, new for every event
    QString sessionID; // one per process run
    QString timestamp; // yyyy-MM-ddTHH:mm:ssZ, UTC
    DiagnosticsLevel level = DiagnosticsLevel::Info;
    DiagnosticsCategory category = DiagnosticsCategory::App;
    std::optional<QString> operationID; // the operation's id; absent for a plain event
    QString message;
    QMap<QString, QString> details; // scrubbed once more before they were stored
};

// One event as kept in memory for the bug report: the extra details hold the raw addresses,
// paths and error texts and never reach the disk.
struct DiagnosticsEventMemory
{
    DiagnosticsEventPersisted persisted;
    QMap<QString, QString> extraDetails;
};

// The moment as the logs write it: UTC to whole seconds with the letter Z.
inline QString diagnosticsTimestamp(const QDateTime &moment = QDateTime::currentDateTimeUtc())
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}
