#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Which original-source keys no row of the log accounts for, found while the rows stream by: a
// key whose name ("filename::" removed) is not dismissed, and that no row's file name (a prefixed
// key, compared with case) or video id (any other key) equals. Only the keys are held, never the
// log's rows, which outnumber them. One scan, one thread.
class LibraryScanOrphans
{
public:
    // `dismissedOrphanKeys`: the names dismissed, as stored, "|||" between them.
    LibraryScanOrphans(const QStringList &storeKeys, const QString &dismissedOrphanKeys);

    // Whether any key is left that a row could account for.
    bool wantsRows() const { return !m_names.isEmpty() || !m_ids.isEmpty(); }
    // One row: its own file name and video id (the first of each it offers), as UTF-8; empty
    // where it has none.
    void add(QByteArrayView filename, QByteArrayView videoId);
    // The orphaned keys, sorted.
    QStringList keys() const;

private:
    struct Key
    {
        QString key;
        bool prefixed = false;
        // Text that UTF-8 cannot carry (a lone surrogate) equals no row's, whose text is UTF-8.
        bool matchable = false;
        QByteArray utf8; // the name or the id that a row must give
    };

    QList<Key> m_keys;
    QHash<QByteArray, bool> m_names; // whether a row gives it
    QHash<QByteArray, bool> m_ids;
};
