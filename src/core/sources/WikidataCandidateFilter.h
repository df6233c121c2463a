#pragma once

#include "core/records/SourceCategory.h"
#include "core/sources/WikidataSearchResult.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// The pure stages of a filtered search that run on fetched entities: the class filter (the music
// gate for music), the narrowing of music results to music descriptions, and the description
// fallback when the class filter leaves nothing. Candidates without an entity are skipped. Any
// thread.
namespace WikidataCandidateFilter {

using EntityMap = QHash<QString, QJsonObject>;

// The candidates, in order, whose P31 class is in the category's set (or that pass the music
// gate); every candidate for a category without a set. A label falls back to the item id.
QList<WikidataSearchResult> byClass(const QStringList &candidates, const EntityMap &entities,
                                    SourceCategory category);

// Music: the results whose description names a kind of recording; all of them when none does.
QList<WikidataSearchResult> narrowMusic(const QList<WikidataSearchResult> &results);

// The candidates whose description holds one of the category's keywords (and, for music, none of
// the words of people, places and publications); nothing for a category without keywords.
QList<WikidataSearchResult> byDescription(const QStringList &candidates, const EntityMap &entities,
                                          SourceCategory category);

} // namespace WikidataCandidateFilter
