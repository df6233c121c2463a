/*
 * Finds the store keys that no log row accounts for: the constructor files each undismissed key
 * under the name or id a row must give, add() marks those that rows give, and keys() collects the
 * unmarked ones, so it is called after the last row.
 */
#include "core/media/LibraryScanOrphans.h"

#include <QSet>

#include <algorithm>

namespace {

const QString filenameKeyPrefix = QStringLiteral("filename::");

void mark(QHash<QByteArray, bool> &table, QByteArrayView value)
{
    if (value.isEmpty())
        return;
    // Wraps the row's bytes without copying them, which is enough because find() keeps nothing of
    // its argument.
    const auto it = table.find(QByteArray::fromRawData(value.data(), value.size()));
    if (it != table.end())
        *it = true;
}

} // namespace

LibraryScanOrphans::LibraryScanOrphans(const QStringList &storeKeys, const QString &dismissedOrphanKeys)
{
    if (storeKeys.isEmpty())
        return;
    const QStringList dismissedList = dismissedOrphanKeys.split(QStringLiteral("|||"), Qt::SkipEmptyParts);
    const QSet<QString> dismissed(dismissedList.cbegin(), dismissedList.cend());
    for (const QString &key : storeKeys) {
        Key judged{.key = key, .prefixed = key.startsWith(filenameKeyPrefix)};
        const QString name = judged.prefixed ? key.mid(filenameKeyPrefix.size()) : key;
        // Compared without the prefix: a dismissed "a.mp4" drops both "filename::a.mp4" and a bare
        // "a.mp4".
        if (dismissed.contains(name))
            continue;
        judged.utf8 = name.toUtf8();
        // No row gives an empty name or id.
        judged.matchable = !name.isEmpty() && QString::fromUtf8(judged.utf8) == name;
        if (judged.matchable)
            (judged.prefixed ? m_names : m_ids).insert(judged.utf8, false);
        m_keys.append(std::move(judged));
    }
}

void LibraryScanOrphans::add(QByteArrayView filename, QByteArrayView videoId)
{
    if (!m_names.isEmpty())
        mark(m_names, filename);
    if (!m_ids.isEmpty())
        mark(m_ids, videoId);
}

QStringList LibraryScanOrphans::keys() const
{
    QStringList orphans;
    for (const Key &judged : m_keys) {
        // An unmatchable key is an orphan whatever the tables hold: its lossy UTF-8 could equal
        // another key's marked entry.
        if (!judged.matchable || !(judged.prefixed ? m_names : m_ids).value(judged.utf8))
            orphans.append(judged.key);
    }
    std::sort(orphans.begin(), orphans.end());
    return orphans;
}
