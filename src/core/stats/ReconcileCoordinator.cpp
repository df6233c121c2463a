/*
 * Keeps the issue list and the sheet flag in memory, and the dismissed keys in Defaults as one
 * joined string. A dismissal reads that string into a set, writes it back, trims the list and only
 * then asks for a scan, so the setting is already stored when the scan is requested.
 */
#include "core/stats/ReconcileCoordinator.h"

#include "core/base/Defaults.h"
#include "core/media/LibraryWatcher.h"
#include "core/stats/ReconcileFeature.h"

#include <QStringList>

namespace {

const QString kSeparator = QStringLiteral("|||");

} // namespace

ReconcileCoordinator::ReconcileCoordinator(Defaults &defaults, LibraryWatcher &watcher, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_watcher(watcher)
{
}

void ReconcileCoordinator::setShowSheet(bool show)
{
    // An unchanged value emits nothing, so a view that writes the signalled value back does not
    // loop.
    if (m_showSheet == show)
        return;
    m_showSheet = show;
    Q_EMIT showSheetChanged(show);
}

void ReconcileCoordinator::setIssues(const QList<ReconcileIssue> &issues)
{
    m_issues = issues;
    Q_EMIT issuesChanged();
}

QString ReconcileCoordinator::dismissedOrphanKeysRaw() const
{
    return m_defaults.dismissedOrphanKeys();
}

void ReconcileCoordinator::setDismissedOrphanKeysRaw(const QString &raw)
{
    m_defaults.setDismissedOrphanKeys(raw);
}

QSet<QString> ReconcileCoordinator::parseDismissedOrphanKeys(const QString &raw)
{
    // For example, "b|||a||||||b" splits into b, a, an empty part and b, and gives the set {a, b}.
    const QStringList parts = raw.split(kSeparator, Qt::SkipEmptyParts);
    return QSet<QString>(parts.cbegin(), parts.cend());
}

void ReconcileCoordinator::dismissOrphan(const QString &key)
{
    QSet<QString> dismissed = parseDismissedOrphanKeys(dismissedOrphanKeysRaw());
    dismissed.insert(key);
    // Sorted, so the same set is always stored as the same text.
    QStringList items(dismissed.cbegin(), dismissed.cend());
    items.sort();
    setDismissedOrphanKeysRaw(items.join(kSeparator));

    const QString orphaned = ReconcileCategory::orphanedMetadata();
    // Both tests are needed: a duplicate issue with the same title stays listed.
    m_issues.removeIf([&](const ReconcileIssue &issue) { return issue.category == orphaned && issue.title == key; });
    Q_EMIT issuesChanged();

    // The scan is queued on the watcher's worker; the history banners follow at its publish.
    m_watcher.scan();
}

bool ReconcileCoordinator::includesMissingFileChecks() const
{
    return ReconcileFeature::includeMissingFileChecks(m_defaults);
}
