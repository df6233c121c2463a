#pragma once

#include <QString>
#include <QUuid>

// One disagreement between the library folder, the download log and the original-source store,
// as the reconcile results list it. A plain value; removals match on the id.
struct ReconcileIssue
{
    QUuid id = QUuid::createUuid();
    QString category; // one of ReconcileCategory's texts
    QString title;    // for orphaned metadata: the entry's key without "filename::"
    QString detail;
    QString filename; // without folder; empty when unknown
    QString sourceURL;
    QString videoId;
    bool canAutoRepair = false;
    QString repairHint; // shown only when not empty
};

// The issue categories, in the order the results group them; the texts are stored and shown.
namespace ReconcileCategory {

inline QString csvMissing() { return QStringLiteral("csv missing"); }
inline QString sidecarOnly() { return QStringLiteral("sidecar-only"); }
inline QString missingFile() { return QStringLiteral("missing file"); }
inline QString duplicate() { return QStringLiteral("duplicate"); }
inline QString orphanedMetadata() { return QStringLiteral("orphaned metadata"); }

} // namespace ReconcileCategory
