/*
 * Checks what happens to a source draft when its category changes. A draft with every text filled
 * is passed to DraftCategoryChange::apply, and the texts still filled afterwards are compared with
 * the set the new category should keep. Both helpers walk the DraftTexts table, so a text added
 * there is filled and checked as well.
 */
#include "core/records/DraftCategoryChange.h"
#include "DraftTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every text holds its own name, so what survives names itself.
OriginalSourceDraft fullDraft(SourceCategory category)
{
    OriginalSourceDraft draft;
    draft.category = category;
    // Each table entry holds a pointer to a member, through which the loop reaches the text
    // without naming it.
    for (const DraftText &text : DraftTexts)
        draft.*text.member = QString::fromLatin1(text.recordKey);
    return draft;
}

std::set<std::string> keptTexts(const OriginalSourceDraft &draft)
{
    std::set<std::string> kept;
    for (const DraftText &text : DraftTexts)
        if (!(draft.*text.member).isEmpty())
            kept.insert(text.recordKey);
    return kept;
}

const std::set<std::string> KeptByEveryChange{"title", "year", "outlet", "wikidataId", "license"};
// Holds all five texts of the set above and seven more.
const std::set<std::string> KeptByOriginal{"title",   "year",    "studio",  "outlet",  "provider",
                                           "agency",  "assetId", "wikidataId", "license", "creator",
                                           "sourceDescription", "notes"};

// The starting category makes no difference in the two changes to original footage: both film and
// stock drafts end with the same twelve texts.
TEST(DraftCategoryChange, EmptiesWhatTheNewCategoryDrops)
{
    const struct
    {
        SourceCategory from;
        SourceCategory to;
        std::set<std::string> kept;
    } cases[] = {
        {SourceCategory::FilmTV, SourceCategory::Game, KeptByEveryChange},
        {SourceCategory::Stock, SourceCategory::OriginalFootage, KeptByOriginal},
        {SourceCategory::OriginalFootage, SourceCategory::Music, KeptByEveryChange},
        {SourceCategory::Music, SourceCategory::Stock, KeptByEveryChange},
        {SourceCategory::FilmTV, SourceCategory::OriginalFootage, KeptByOriginal},
    };
    for (const auto &c : cases) {
        OriginalSourceDraft draft = fullDraft(c.from);
        EXPECT_TRUE(DraftCategoryChange::apply(draft, c.to));
        EXPECT_EQ(draft.category, c.to);
        EXPECT_EQ(keptTexts(draft), c.kept) << toString(c.from).toStdString() << " to " << toString(c.to).toStdString();
    }
}

TEST(DraftCategoryChange, TheSameCategoryChangesNothing)
{
    for (const SourceCategory category : allSourceCategories) {
        OriginalSourceDraft draft = fullDraft(category);
        // False reports that nothing was done, and the whole draft must equal a fresh one.
        EXPECT_FALSE(DraftCategoryChange::apply(draft, category));
        EXPECT_EQ(draft, fullDraft(category));
    }
}

} // namespace
