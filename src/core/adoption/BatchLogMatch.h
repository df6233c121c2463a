#pragma once

#include "core/adoption/BatchItem.h"

#include <QFuture>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Tells which files of a batch the library already knows: by file name, video id or embedded
// source address in the download log, or by an entry of the original-source store. A known file
// is marked, unticked and shown as identified, so a batch never adopts a file twice.
//
// The log is read and its sets are built off the GUI thread (readLoggedSets); applying them to
// the items is pure and runs where the items live.
namespace BatchLogMatch {

// The logged video ids, with a sorted copy for the look-up of a shortened id.
class LoggedIds
{
public:
    void insert(const QString &id) { m_ids.insert(id); }
    // Sorts the copy; call once all ids are in.
    void seal();

    bool contains(const QString &id) const { return m_ids.contains(id); }
    // How many logged ids begin with `prefix`, counted up to 2.
    int countWithPrefix(const QString &prefix) const;
    qsizetype size() const { return m_ids.size(); }

private:
    QSet<QString> m_ids;
    QStringList m_sorted;
};

// What the log holds: lower-cased file names (without the formula guard), addresses and video
// ids, each trimmed of quotes and blanks.
struct LoggedSets
{
    QSet<QString> names;
    QSet<QString> addresses;
    LoggedIds ids;
};

// The sets of a log's text: the first line is the header; a row adds only the columns it has.
LoggedSets loggedSetsFromText(const QString &logText);

// Reads the log at `logPath` on the calling thread (never the GUI thread). Nothing when it cannot
// be read as UTF-8 text: then no item may change.
std::optional<LoggedSets> readLoggedSetsNow(const QString &logPath);
// readLoggedSetsNow on the work pool.
QFuture<std::optional<LoggedSets>> readLoggedSets(const QString &logPath);

// The id itself is logged, or an id of 8 to 10 characters begins exactly one logged id.
bool isVideoIdLogged(const QString &id, const LoggedIds &ids);

// One matching run over one item: the match flags start cleared; any match marks the item
// logged, unticks it and makes it identified, unless it was adopted. `inSourceStore` says whether
// the original-source store holds an entry for the item's file name.
void applyMatch(BatchItem &item, const LoggedSets &sets, bool inSourceStore);

} // namespace BatchLogMatch
