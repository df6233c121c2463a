/*
 * Fills the three look-ups with functions that forward to the process-wide services; each asks for
 * its service only when called, so building or copying the struct sends no request.
 */
#include "ui/widgets/TitleSearchServices.h"

#include "core/sources/WikidataService.h"

TitleSearchServices TitleSearchServices::shared()
{
    return {
        [](const QString &query, SourceCategory category) {
            return WikidataService::shared().searchFiltered(query, category);
        },
        [](const QString &query, const QString &artistHint, int limit) {
            return MusicBrainzService::shared().searchTracks(query, artistHint, limit);
        },
        [](const QString &wikidataId, SourceCategory category) {
            return WikidataService::shared().fetchDetailsWithPlatforms(wikidataId, category);
        },
    };
}
