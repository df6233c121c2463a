#pragma once

#include <QStringList>
#include <QtGlobal>

// What one library scan found about how the download log, the library folder and the
// original-source store disagree. A plain value: the library watcher publishes one after every
// scan, the history window's banners show it, the debug panel builds its own for previews.
struct LibraryIntegritySummary
{
    // Media files in the folder that nothing accounts for, dismissed ones included; files left out
    // of the scan as too fresh are not counted.
    qint64 csvMissingFiles = 0;
    // Log rows whose file is not in the folder; counted only in the location mode "strictLocal".
    qint64 missingLoggedFiles = 0;
    // Original-source keys that no log row accounts for and whose name is not dismissed.
    qint64 orphanedMetadata = 0;
    // Those keys as stored (a "filename::" prefix kept), sorted ascending.
    QStringList orphanedKeys;

    friend bool operator==(const LibraryIntegritySummary &, const LibraryIntegritySummary &) = default;
};
