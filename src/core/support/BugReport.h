#pragma once

#include "core/base/DiagnosticsEvent.h"
#include "core/records/FailedDownload.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The plain-text report a user attaches when something goes wrong: versions, tools, library,
// the latest failed downloads and the last diagnostics events. Without extra details every path,
// address and error text is reduced by the scrubber; with them the raw values are shown too.
class Library;

namespace BugReport {

constexpr int maxFailures = 5;
constexpr int maxEvents = 80;

// Everything the report shows, gathered before it is laid out.
struct Facts
{
    QDateTime generatedAt;
    QString sessionID;
    QString appVersion; // empty gives "?"
    QString appBuild;   // empty gives "?"
    QString architecture;
    QString systemVersion;
    QString engineVersion; // empty gives "(unknown)"
    QString enginePath;
    QString processorVersion;
    QString processorPath;
    QString libraryPath;
    qsizetype historyRows = 0;
    QList<FailedDownload> failures; // newest first
    QList<DiagnosticsEventMemory> events; // oldest first
};

// Gathers the facts: the events after everything logged before the call has been stored, the
// failed-download list, the tools, `library` and its row count, this build and this system.
Facts collect(Library &library);

// The report's lines joined by line feeds, without one after the last.
QString format(const Facts &facts, bool includeExtraDetails);

// collect() then format(); what DiagnosticsManager::buildBugReport returns.
QString build(Library &library, bool includeExtraDetails);

} // namespace BugReport
