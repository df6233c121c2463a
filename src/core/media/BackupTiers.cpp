/*
 * Thins dated backups: a few of today's stay, then one per day for the past week, then one per
 * calendar week, under an overall cap. namesToPrune works on names alone and returns those to
 * drop; tieredPrune deletes them from the folder. Positions in the time-sorted list identify the
 * backups throughout, so a larger index means a newer file.
 */
#include "core/media/BackupManager.h"

#include <QDir>
#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>

namespace {

constexpr int keptToday = 5;
constexpr int keptAtMost = 20;

struct Dated
{
    QString name;
    QDateTime time;
};

QDateTime stampTime(QString name, QLatin1String prefix, QLatin1String suffix)
{
    name.remove(prefix);
    name.remove(suffix);
    return QDateTime::fromString(name, BackupManager::stampFormat);
}

} // namespace

namespace BackupManager {

QStringList namesToPrune(const QStringList &files, QLatin1String prefix, QLatin1String suffix, const QDateTime &now)
{
    const QDateTime today = now.date().startOfDay();
    const QDateTime weekAgo = now.date().addDays(-7).startOfDay();

    QList<Dated> dated;
    for (const QString &name : files) {
        const QDateTime time = stampTime(name, prefix, suffix);
        // A name whose remainder is not a valid stamp is left out here, so it can never be
        // returned for deletion.
        if (time.isValid())
            dated.append({name, time});
    }
    std::stable_sort(dated.begin(), dated.end(), [](const Dated &a, const Dated &b) { return a.time < b.time; });

    QSet<qsizetype> kept;
    qsizetype fromToday = 0;
    // Walks from the newest down, so today's latest five stay. A stamp later than now also counts
    // as today's.
    for (qsizetype i = dated.size() - 1; i >= 0 && fromToday < keptToday; --i) {
        if (dated.at(i).time >= today) {
            kept.insert(i);
            ++fromToday;
        }
    }
    // The newest of each day of the past week and of each week before; a later backup takes the
    // place only when it is strictly newer, so of equal stamps the first stays.
    QHash<QString, qsizetype> newestOfDay;
    QHash<QPair<int, int>, qsizetype> newestOfWeek;
    for (qsizetype i = 0; i < dated.size(); ++i) {
        const QDateTime &time = dated.at(i).time;
        if (time >= today)
            continue;
        if (time >= weekAgo) {
            // Groups by day only as long as stampFormat opens with a ten-character date.
            const QString day = time.toString(stampFormat).left(10);
            const auto found = newestOfDay.constFind(day);
            if (found == newestOfDay.cend() || time > dated.at(*found).time)
                newestOfDay.insert(day, i);
        } else {
            int weekYear = 0;
            const int week = time.date().weekNumber(&weekYear);
            // ISO weeks can cross New Year: 1 January 2027 falls in week 53 of 2026, so the key
            // takes the week's own year.
            const QPair<int, int> key{weekYear, week};
            const auto found = newestOfWeek.constFind(key);
            if (found == newestOfWeek.cend() || time > dated.at(*found).time)
                newestOfWeek.insert(key, i);
        }
    }
    for (qsizetype i : std::as_const(newestOfDay))
        kept.insert(i);
    for (qsizetype i : std::as_const(newestOfWeek))
        kept.insert(i);

    // Past twenty, the oldest kept go.
    QList<qsizetype> keptInOrder(kept.cbegin(), kept.cend());
    std::sort(keptInOrder.begin(), keptInOrder.end());
    // Dropping the lowest indices takes the weekly picks first: five from today and seven daily
    // ones leave room for eight.
    while (keptInOrder.size() > keptAtMost)
        kept.remove(keptInOrder.takeFirst());

    QStringList pruned;
    for (qsizetype i = 0; i < dated.size(); ++i) {
        if (!kept.contains(i))
            pruned.append(dated.at(i).name);
    }
    return pruned;
}

void tieredPrune(const QStringList &files, QLatin1String prefix, QLatin1String suffix, const QString &folder,
                 const QDateTime &now)
{
    QDir dir(folder);
    for (const QString &name : namesToPrune(files, prefix, suffix, now))
        dir.remove(name);
}

} // namespace BackupManager
