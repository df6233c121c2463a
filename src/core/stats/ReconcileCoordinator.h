#pragma once

#include "core/stats/ReconcileIssue.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class Defaults;
class LibraryWatcher;

// The reconcile state of one statistics window: the issues found, whether their results sheet is
// up, and the dismissed orphaned original-source entries (the setting dismissedOrphanKeys, whose
// only writer this is; the library watcher reads it). Nothing here looks for issues: the list
// starts empty and only shrinks, and the sheet comes up only when an audit sets showSheet.
//
// Owned by the statistics window's model for the window's lifetime; GUI thread.
class ReconcileCoordinator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReconcileCoordinator)

public:
    ReconcileCoordinator(Defaults &defaults, LibraryWatcher &watcher, QObject *parent = nullptr);

    LibraryWatcher &watcher() const { return m_watcher; }
    // Whether the settings ask for the checks of files missing from the library folder
    // (ReconcileFeature::includeMissingFileChecks).
    bool includesMissingFileChecks() const;

    bool showSheet() const { return m_showSheet; }
    void setShowSheet(bool show);
    // Reserved for a running audit; stays false.
    bool isAuditing() const { return m_isAuditing; }
    const QList<ReconcileIssue> &issues() const { return m_issues; }
    // Replaces the list; what an audit, or a test, hands over.
    void setIssues(const QList<ReconcileIssue> &issues);

    // The setting as stored ("" when absent).
    QString dismissedOrphanKeysRaw() const;
    void setDismissedOrphanKeysRaw(const QString &raw);
    // The stored items: split at every "|||", empty parts dropped.
    static QSet<QString> parseDismissedOrphanKeys(const QString &raw);

    // Records `key` (an orphaned issue's title) as dismissed, drops the orphaned-metadata issues
    // titled so, and asks the watcher for a scan, after which it no longer lists the entry.
    void dismissOrphan(const QString &key);

Q_SIGNALS:
    void showSheetChanged(bool show);
    void issuesChanged();

private:
    Defaults &m_defaults;
    LibraryWatcher &m_watcher;
    bool m_showSheet = false;
    bool m_isAuditing = false;
    QList<ReconcileIssue> m_issues;
};
