#pragma once

#include "core/records/SourceCategory.h"
#include "core/sources/MusicBrainzService.h"
#include "core/sources/WikidataDetails.h"
#include "core/sources/WikidataSearchResult.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>

// The three look-ups behind the original-source editor's title search, as functions so a test can
// answer them itself. shared() reaches the process's Wikidata and music-database services. Any
// thread; a copy is held by each editor model.
struct TitleSearchServices
{
    std::function<QFuture<QList<WikidataSearchResult>>(const QString &query, SourceCategory category)> searchWikidata;
    std::function<QFuture<QList<MusicBrainzService::TrackResult>>(const QString &query, const QString &artistHint,
                                                                  int limit)>
        searchTracks;
    std::function<QFuture<WikidataDetails>(const QString &wikidataId, SourceCategory category)> fetchDetails;

    static TitleSearchServices shared();
};
