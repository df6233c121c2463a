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
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class Defaults;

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
QString originalSourceLine(const Defaults &settings, const HistoryEntry &entry, const SourceSnapshot &sources);
// "3 selected" for `checkedCount` checked entries, hidden ones included; empty when none is.
QString selectionSummary(qsizetype checkedCount);

// The entries' positions in ascending order of one column, equal texts in the entries' own order,
// and where the runs of equal texts are: all a descending order needs to keep each run in the
// entries' own order. A bit per row, where each position's place among the texts took four bytes.
struct SortOrder
{
    std::vector<qint32> rows;
    std::vector<bool> sameAsBefore; // by place in `rows`: its text equals the one before it
};

// What each keystroke and header click searches and sorts by, worked out once per load of the
// entries: where each row's searched text is, its display platform, and every column's order.
// The searched text is read from the entries themselves, matched ignoring ASCII case; only the
// fields that lower-case differently from that (non-ASCII capitals, a byte that is not UTF-8)
// and the original sources' text are kept lower-cased. A column's order is made on its first use.
// Safe to read from several threads at once.
class Index
{
public:
    Index() = default;
    // A large list is made in ranges of rows on threads of their own and joined in order, the
    // same index as one thread makes; `rowsPerRange`, when given, is the most rows a range holds.
    Index(const EntryStore &entries, const SourceSnapshot &sources, qsizetype rowsPerRange = 0);

    qsizetype size() const { return m_entries.size(); }
    // Whether the lower-cased query occurs in one of each row's searched fields, by row. `within`:
    // the answer for a query that this one contains, so that only the rows it kept are searched.
    // Large indexes are searched on several threads at once. Once `stop` is set the search ends
    // early, and its answer means nothing.
    std::vector<bool> matching(const QString &lowerQuery, const std::vector<bool> *within = nullptr,
                               const std::atomic<bool> *stop = nullptr) const;
    const QString &displayPlatform(qsizetype row) const { return m_platformNames.at(platformOf(size_t(row))); }
    // allPlatforms() of the entries, from the display platforms worked out here.
    QStringList platforms() const;
    // The order of a column: the date by its text, the others in collation order. Made on the
    // first call for the column, which the other callers wait for.
    const SortOrder &sortOrder(SortColumn column) const;
    // Whether the column's order is made, so that sortOrder() answers at once. One being made
    // counts as not made: the caller is never held while it is.
    bool hasOrder(SortColumn column) const;
    // Takes `order`, made over the same entries as sortOrder() would make it (dateOrder() for the
    // date), as the column's order, unless one is made or being made already.
    void adoptOrder(SortColumn column, std::shared_ptr<const SortOrder> order) const;
    // The rows that keep a lower-cased copy of some of their searched text.
    qsizetype copiedRows() const { return qsizetype(m_copied.size()); }

    static constexpr int searchedFields = 8;

    // Whether both were made alike: the same copies, texts and platform places, in the same order
    // (the column orders made so far aside).
    bool operator==(const Index &other) const;

private:
    // matching() over the rows [first, last).
    void matchRows(QByteArrayView needle, bool byField, const std::vector<bool> *within, size_t first, size_t last,
                   std::vector<bool> &hits, const std::atomic<bool> *stop) const;
    bool copyHolds(size_t copy, QByteArrayView needle, bool byField) const;
    // The stored fields of the row but the copied ones, by their bits in the searched order.
    bool storeHolds(size_t row, QByteArrayView needle, quint8 copiedFields) const;
    size_t textEndsAt(quint32 text) const;
    quint32 platformOf(size_t row) const { return m_platformOf.at(row); }
    // What a range of rows makes of the index, before it is joined to the ranges before it.
    struct Range;

    // Places among distinct names, by row: two bytes each while there are no more than 65,536 of
    // them (a million rows' places took 4 MB), else four.
    class Places
    {
    public:
        void reserve(size_t rows) { m_narrow.reserve(rows); }
        quint32 at(size_t row) const { return m_wide.empty() ? m_narrow[row] : m_wide[row]; }
        size_t size() const { return m_wide.empty() ? m_narrow.size() : m_wide.size(); }
        void append(quint32 place);
        bool operator==(const Places &other) const;

    private:
        std::vector<quint16> m_narrow;
        std::vector<quint32> m_wide;
    };

    // Shares the blocks of the entries the index was made over: the searched text of most rows.
    EntryStore m_entries;
    // The column orders made so far, by column, and what guards them.
    struct Orders;
    std::shared_ptr<Orders> m_orders;
    // The rows with copies, ascending, which of their fields are copied (bit i: the i-th searched
    // field, the source's last) and their copy's text.
    std::vector<qint32> m_copied;
    std::vector<quint8> m_copiedFields;
    std::vector<quint32> m_copyText;
    // The copies' distinct texts: the copied fields in UTF-8, lower-cased, each ended by a
    // separator and each text by another, and where each text starts. Rows of one creator share
    // the copy of a name: a text is kept once however many rows copy it.
    QByteArray m_text;
    std::vector<qsizetype> m_textStarts;
    // Where each field ends in m_text, by text, for the rare texts whose own fields hold a
    // separator or a row end (the others split at them; these are never shared): a query holding
    // one is searched field by field.
    QHash<quint32, std::array<qsizetype, searchedFields>> m_fieldEnds;
    // Each row's display platform, as a place among the distinct ones, numbered as the rows first
    // show them.
    QStringList m_platformNames;
    Places m_platformOf;
};

// The order of the date column alone, as the index gives it, made in a fraction of the index's
// time (dates in the log's own form are sorted as numbers): the list shows its first sort with it
// while the index is made.
SortOrder dateOrder(const EntryStore &entries);
// Every position of `sorted`, ascending or descending, in the order filtered() shows them.
QList<qint32> allInOrder(const SortOrder &sorted, bool ascending);

// Positions in `entries` of what the list shows, in display order: four bytes each, as the
// orders keep them (a list shows its whole log, and kept its room twice over in eight). `index`
// must be built over the same entries.
QList<qint32> filtered(const EntryStore &entries, const Index &index, const Query &query);
// The same into `rows`, whose room is kept for the next pass; `hits`, when given, is the index's
// matching() of the query's lower-cased search text.
// Answers false, leaving `rows` meaning nothing, when `stop` was set before the pass ended.
bool filtered(const EntryStore &entries, const Index &index, const Query &query, QList<qint32> &rows,
              const std::vector<bool> *hits = nullptr, const std::atomic<bool> *stop = nullptr);
// The same for a caller that keeps its positions in eight bytes.
bool filtered(const EntryStore &entries, const Index &index, const Query &query, QList<qsizetype> &rows,
              const std::vector<bool> *hits = nullptr, const std::atomic<bool> *stop = nullptr);

} // namespace HistoryFilter
