#pragma once

#include "core/records/OriginalSourceDraft.h"
#include "core/records/SourceCategory.h"

// What a change of category does to an original-source draft: the texts that the new category
// has no row for are emptied, so a draft never carries a director into a stock photo. Original
// footage keeps everything its rows show (it reuses the stock and music fields for camera, unit,
// card and recording type). Pure; any thread.
namespace DraftCategoryChange {

// Sets `draft.category` to `category` and empties the texts the new category drops. Returns
// false, touching nothing, when the draft already has that category.
bool apply(OriginalSourceDraft &draft, SourceCategory category);

} // namespace DraftCategoryChange
