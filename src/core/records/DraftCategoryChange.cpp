/*
 * Empties a draft's texts in two steps when its category changes, the second skipped for original
 * footage.
 */
#include "core/records/DraftCategoryChange.h"

namespace DraftCategoryChange {

bool apply(OriginalSourceDraft &draft, SourceCategory category)
{
    // Picking the current category again must not empty its texts.
    if (draft.category == category)
        return false;
    draft.category = category;
    // Title, year, outlet, Wikidata id and licence survive every change.
    for (QString *field : {&draft.director, &draft.developer, &draft.platform, &draft.season, &draft.episode,
                           &draft.episodeTitle, &draft.album})
        field->clear();
    // Only the new category counts: leaving original footage empties studio and notes, entering it
    // keeps them.
    if (category == SourceCategory::OriginalFootage)
        return true;
    for (QString *field : {&draft.studio, &draft.provider, &draft.assetId, &draft.creator, &draft.agency,
                           &draft.sourceDescription, &draft.notes})
        field->clear();
    return true;
}

} // namespace DraftCategoryChange
