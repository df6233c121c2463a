/*
 * Produces the bug report in two stages: collect() asks the diagnostics, the tools and the library
 * for their values and stores them raw in a Facts, and format() lays those out as text. Scrubbing
 * happens only in format(), so a Facts always holds unreduced paths and addresses, whatever the
 * caller's flag. The flag picks between raw and reduced values; the sections and their order stay
 * the same. build() chains both stages, and DiagnosticsManager::buildBugReport forwards to it.
 */
#include "core/support/BugReport.h"

#include "core/base/BuildTimestamp.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/records/CSVLogScan.h"
#include "core/records/CSVLogger.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include <QStringList>
#include <QSysInfo>

namespace BugReport {

namespace {

QString orPlaceholder(const QString &value, const QString &placeholder)
{
    return value.isEmpty() ? placeholder : value;
}

QString eventLine(const DiagnosticsEventPersisted &event)
{
    QString line = QStringLiteral("  [%1] [%2] [%3]")
                       .arg(event.timestamp, toString(event.level), toString(event.category));
    // The operation part is left out when the event has no id; otherwise its first 8 characters
    // are enough to match lines of one operation by eye.
    if (event.operationID)
        line += QStringLiteral(" op=") + event.operationID->left(8);
    return line + QStringLiteral(": ") + event.message;
}

// The tool's path as the report names it: the copy that runs, else where the tool folder would
// hold it.
QString toolPath(const QString &resolved, const QString &tool)
{
    // The fallback path is only put together, not looked up, so the report can name a place where
    // no tool lies.
    return resolved.isEmpty() ? BinaryManager::binDir() + QLatin1Char('/') + tool : resolved;
}

} // namespace

Facts collect(Library &library)
{
    Facts facts;
    // First, so that the report holds every event logged before the call and none after it.
    facts.events = DiagnosticsManager::shared().recentEvents();
    facts.generatedAt = QDateTime::currentDateTimeUtc();
    facts.sessionID = DiagnosticsManager::shared().sessionID();
    facts.appVersion = QStringLiteral(CORVANTIS_VERSION);
    facts.appBuild = buildTimestampUtc();
    facts.architecture = QSysInfo::currentCpuArchitecture();
    facts.systemVersion = QStringLiteral("%1, kernel %2")
                              .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
    facts.engineVersion = BinaryManager::cachedVersion(library.settings(), QStringLiteral("yt-dlp"));
    facts.enginePath = toolPath(BinaryManager::resolvedYtdlpPath(), QStringLiteral("yt-dlp"));
    facts.processorVersion = BinaryManager::cachedVersion(library.settings(), QStringLiteral("ffmpeg"));
    facts.processorPath = toolPath(BinaryManager::resolvedFFmpegPath(), QStringLiteral("ffmpeg"));
    facts.libraryPath = library.folder();
    // Counted from the log's bytes: the rows themselves are not needed.
    facts.historyRows = CSVLogger::detail::countEntries(library.logPath());
    facts.failures = FailedDownloadStore::load();
    return facts;
}

QString build(Library &library, bool includeExtraDetails)
{
    return format(collect(library), includeExtraDetails);
}

// Works from `facts` alone, so a report can be laid out from made-up values. A new line that shows
// a path, an address or an error text needs the same choice on `full` as the ones below, or it
// would appear raw in the reduced report.
QString format(const Facts &facts, bool includeExtraDetails)
{
    using namespace DiagnosticsScrubber;
    const bool full = includeExtraDetails;
    const QString unknown = QStringLiteral("(unknown)");

    QStringList lines;
    lines << QStringLiteral("Corvantis bug report")
          << QStringLiteral("generated: ") + facts.generatedAt.toUTC().toString(Qt::ISODate)
          << QStringLiteral("session: ") + facts.sessionID
          << QStringLiteral("app: %1 (build %2)")
                 .arg(orPlaceholder(facts.appVersion, QStringLiteral("?")),
                      orPlaceholder(facts.appBuild, QStringLiteral("?")))
          << QStringLiteral("system: %1 | %2").arg(facts.architecture, facts.systemVersion);

    lines << QStringLiteral("---") << QStringLiteral("tools:")
          << QStringLiteral("  yt-dlp: %1 @ %2")
                 .arg(orPlaceholder(facts.engineVersion, unknown),
                      full ? facts.enginePath : fileSummary(facts.enginePath))
          << QStringLiteral("  ffmpeg: %1 @ %2")
                 .arg(orPlaceholder(facts.processorVersion, unknown),
                      full ? facts.processorPath : fileSummary(facts.processorPath));

    lines << QStringLiteral("---") << QStringLiteral("library:")
          << QStringLiteral("  path: ") + (full ? facts.libraryPath : librarySummary(facts.libraryPath))
          << QStringLiteral("  history rows: ") + QString::number(facts.historyRows);

    lines << QStringLiteral("---") << QStringLiteral("recent failures:");
    if (facts.failures.isEmpty())
        lines << QStringLiteral("  none");
    // first() must not be asked for more than the list holds, hence the minimum: 3 failures give 3
    // lines, 8 give the 5 at the front, which are the newest.
    for (const FailedDownload &failure : facts.failures.first(qMin(facts.failures.size(), qsizetype(maxFailures)))) {
        // The three values go into one arg() call, which fills the markers in a single pass. With
        // chained calls, a "%20" in an address would itself be taken for a marker.
        lines << QStringLiteral("  [%1] %2 \u2014 %3")
                     .arg(failure.date, full ? failure.url : urlSummary(failure.url),
                          full ? failure.error : scrubInlineText(failure.error));
    }

    lines << QStringLiteral("---") << QStringLiteral("recent diagnostics:");
    if (facts.events.isEmpty())
        lines << QStringLiteral("  (empty)");
    // Events run oldest first, so the latest are at the end: of 100 events the report shows those
    // from index 20 on. With 30 the difference is -50, and the lower bound of 0 keeps sliced() in
    // range.
    const qsizetype firstShown = qMax(qsizetype(0), facts.events.size() - maxEvents);
    for (const DiagnosticsEventMemory &event : facts.events.sliced(firstShown)) {
        lines << eventLine(event.persisted);
        // The extra details join the report only when the flag is set; otherwise the persisted
        // ones stand alone. The map iterates in key order, so the same details are listed the same
        // way each time.
        const QMap<QString, QString> details =
            full ? DiagnosticsManager::mergedDetails(event.persisted.details, event.extraDetails)
                 : event.persisted.details;
        for (auto it = details.cbegin(); it != details.cend(); ++it) {
            if (!it.value().isEmpty())
                lines << QStringLiteral("    ") + it.key() + QStringLiteral(": ") + it.value();
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace BugReport

QString DiagnosticsManager::buildBugReport(Library &library, bool includeExtraDetails)
{
    return BugReport::build(library, includeExtraDetails);
}
