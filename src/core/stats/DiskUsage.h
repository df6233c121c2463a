#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The size on disk of the library folder, as the statistics window's summary shows it. The walk
// reads every file below the folder, so it runs on a worker thread, never on the GUI thread.
namespace DiskUsage {

// The total size of the regular files below `folder`, at any depth. Names that begin with "." are
// passed over with everything inside them; "_library" and the other working folders count.
// Symbolic links are never followed (a link to a parent folder cannot loop) and add nothing;
// folders that cannot be read add nothing. Nothing when the folder itself cannot be opened.
std::optional<qint64> totalBytes(const QString &folder);

// The regular files counted by the same walk, and their total size.
struct Tally
{
    qint64 files = 0;
    qint64 bytes = 0;
};
std::optional<Tally> tally(const QString &folder);

// Decimal units: whole kilobytes below 1,000,000 bytes ("999 KB"), then one decimal of megabytes
// up to 999,999,999 bytes ("1000.0 MB"), then of gigabytes ("1.0 GB").
QString formatBytes(qint64 bytes);

// formatBytes of the folder's total, or "n/a" when the folder cannot be opened.
QString measure(const QString &folder);

} // namespace DiskUsage
