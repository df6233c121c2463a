#pragma once

#include "core/records/EntryStore.h"
#include "core/records/HistoryEntry.h"
#include "core/records/OriginalSource.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

// What the history list shows of the library's entries: search, platform and report-source
// filters, the column sort, and the texts derived from the entries (labels, platforms, the
// selection summary). Plain functions over values, safe on any thread: the window model runs a
// pass on a worker and hands the answer back to the GUI thread.
namespace HistoryFilter {

enum class SortColumn { Date, Username, Title, Platform, Label };

// The report's source filter: an entry stays when its video id or its file name is listed.
struct SourceFilter
{
    QSet<QString> videoIds;
    QSet<QString> filenames;
};

struct Query
{
    QString searchText;
    QString platformFilter;
    std::optional<SourceFilter> sourceFilter;
    SortColumn sortColumn = SortColumn::Date;
    bool ascending = false;
};

// The original-source records by store key, as OriginalSourceStore::cache() gives them.
using SourceSnapshot = QHash<QString, OriginalSource>;

// The entry's record: under its video id, else under its file name.
std::optional<OriginalSource> sourceFor(const HistoryEntry &entry, const SourceSnapshot &sources);

// The brand of the address, else the brand of the stored platform, else the stored platform.
QString displayPlatform(const HistoryEntry &entry);

// Distinct non-empty labels, code-point order (upper case first).
QStringList allLabels(const EntryStore &entries);
// Distinct non-empty display platforms, sorted ignoring case in the user's locale.
QStringList allPlatforms(const EntryStore &entries);
// The original-source fields that search looks into, joined with blanks; empty without a record.
QString originalSourceSearchText(const HistoryEntry &entry, const SourceSnapshot &sources);
// The one-line credit of the entry's original source, through the attribution templates; empty
// without a record and never empty with one (a template that leaves nothing gives the record's
// title, creator or notes, else its category's name). Reads the templates from the settings.
QString originalSourceLine(const HistoryEntry &entry, const SourceSnapshot &sources);
// "3 selected"; empty when nothing is checked. Hidden checked entries count.
QString selectionSummary(const EntryStore &entries, const QSet<QUuid> &checked);

// The entries' positions in ascending order of one column, equal texts in the entries' own order,
// and each position's place among the column's texts (equal texts share one).
struct SortOrder
{
    std::vector<qsizetype> rows;
    std::vector<int> ranks; // by position
};

// The searchable, lower-cased text of each entry, its display platform and the order of every
// column, worked out once per load of the entries so that each keystroke and each header click is
// one pass over the entries.
class Index
{
public:
    Index() = default;
    Index(const EntryStore &entries, const SourceSnapshot &sources);

    qsizetype size() const { return qsizetype(m_rowStarts.size()); }
    // Whether the lower-cased query occurs in one of each row's searched fields, by row. `within`:
    // the answer for a query that this one contains, so that only the rows it kept are searched.
    // Large indexes are searched on several threads at once.
    std::vector<bool> matching(const QString &lowerQuery, const std::vector<bool> *within = nullptr) const;
    const QString &displayPlatform(qsizetype row) const { return m_platformNames.at(m_platformOf[size_t(row)]); }
    // The order of a column: the date by its text, the others in collation order.
    const SortOrder &sortOrder(SortColumn column) const;

    static constexpr int searchedFields = 8;

private:
    // matching() over the rows [first, last).
    void matchRows(QByteArrayView needle, bool byField, const std::vector<bool> *within, size_t first, size_t last,
                   std::vector<bool> &hits) const;
    size_t rowEndsAt(size_t row) const;

    // The date, username, title, platform and label columns, in that order.
    std::vector<SortOrder> m_sortOrders;
    // Every row's lower-cased fields in UTF-8, each field ended by a separator and each row by
    // another, and where each row's text starts.
    QByteArray m_text;
    std::vector<qsizetype> m_rowStarts;
    // Where each field ends in m_text, for the rare rows whose own text holds a separator or a
    // row end (the others split at them): a query holding one is searched field by field.
    QHash<qsizetype, std::array<qsizetype, searchedFields>> m_fieldEnds;
    // Each row's display platform, as a place among the few distinct ones.
    QStringList m_platformNames;
    std::vector<quint32> m_platformOf;
};

// The order of the date column alone, as the index gives it, made in a fraction of the index's
// time (dates in the log's own form are sorted as numbers): the list shows its first sort with it
// while the index is made.
SortOrder dateOrder(const EntryStore &entries);
// Every position of `sorted`, ascending or descending, in the order filtered() shows them.
QList<qsizetype> allInOrder(const SortOrder &sorted, bool ascending);

// Positions in `entries` of what the list shows, in display order. `index` must be built over
// the same entries.
QList<qsizetype> filtered(const EntryStore &entries, const Index &index, const Query &query);
// The same into `rows`, whose room is kept for the next pass; `hits`, when given, is the index's
// matching() of the query's lower-cased search text.
void filtered(const EntryStore &entries, const Index &index, const Query &query, QList<qsizetype> &rows,
              const std::vector<bool> *hits = nullptr);

} // namespace HistoryFilter
