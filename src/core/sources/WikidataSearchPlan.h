#pragma once

#include "core/records/SourceCategory.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// What one filtered title search asks Wikidata, worked out from the typed title and the category
// before any request: the full-text queries, the label-search forms, the vote and rescue words.
// A plain value; pure, any thread.
struct WikidataSearchPlan
{
    SourceCategory category = SourceCategory::FilmTV;
    QString trimmedQuery; // without blanks or tabs at either end
    QString cleanedQuery; // every run outside A-Z, a-z and 0-9 made one space, trimmed
    QStringList words;    // the cleaned query's words, letter case as typed
    int pageSize = 20;    // 50 for music

    static WikidataSearchPlan make(const QString &query, SourceCategory category);

    bool isMusic() const { return category == SourceCategory::Music; }

    // Up to four CirrusSearch expressions: the quoted title, the quoted cleaned title when it
    // differs, and with two words or more every word as an inlabel term, then as a prefix term.
    QStringList fullTextQueries() const;
    // Label searches run when full text found fewer than 12 items, and always for music and TV.
    bool wantsLabelSearch(qsizetype candidateCount) const;
    // At most six forms, no two alike in lower case.
    QStringList labelSearchForms() const;
    // Music with two words or more: the first five lower-cased words of two letters or more that
    // are no stop words; empty when fewer than two remain.
    QStringList voteWords() const;
    // Music rescue: all words but the last, all but the first, then the first alone.
    QStringList rescueForms() const;
};

// The items found by at least two vote searches (counting every result entry), most votes first,
// equal counts by id as plain text.
QStringList wordVoteWinners(const QHash<QString, int> &counts);

// The ordered candidate items of one search: an id enters once, at its first arrival, and only
// when it is an item id ("Q" and digits).
class CandidateList
{
public:
    void add(const QStringList &ids);
    QStringList ids() const { return m_ids; }
    qsizetype size() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }

private:
    QStringList m_ids;
    QSet<QString> m_seen;
};
