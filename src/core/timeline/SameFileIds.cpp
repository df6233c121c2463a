/*
 * Folds files that share a path key into the first of them, in one pass that keeps the order of
 * the files that stay.
 */
#include "core/timeline/SameFileIds.h"

#include <QHash>

namespace SameFileIds {

namespace {

QString pathKey(const QString &path)
{
    QString key = path.normalized(QString::NormalizationForm_C);
    if (key.startsWith(QLatin1String("file://localhost/"), Qt::CaseInsensitive))
        key.remove(7, 9);
    return key;
}

} // namespace

void merge(TimelineParseResult &parsed)
{
    QHash<QString, QString> firstIdOfPath;
    QList<TimelineFile> kept;
    kept.reserve(parsed.files.size());
    for (const TimelineFile &file : std::as_const(parsed.files)) {
        if (file.path.isEmpty()) {
            kept.append(file);
            continue;
        }
        const QString key = pathKey(file.path);
        const auto first = firstIdOfPath.constFind(key);
        if (first == firstIdOfPath.cend()) {
            firstIdOfPath.insert(key, file.id);
            kept.append(file);
            continue;
        }
        // A repeat under the same id already has its usages in the right place.
        if (*first == file.id)
            continue;
        if (const auto usages = parsed.clipUsages.constFind(file.id); usages != parsed.clipUsages.cend()) {
            // Copied first, since the removal below ends the iterator's validity.
            const QList<FrameRange> moved = *usages;
            parsed.clipUsages.remove(file.id);
            parsed.clipUsages[*first].append(moved);
        }
    }
    parsed.files = std::move(kept);
}

} // namespace SameFileIds
