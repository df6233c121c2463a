/*
 * Pins the stored text and the display name of each source category, and the two ways of reading a
 * stored text back. fromString accepts the exact current text and otherwise gives std::nullopt.
 * sourceCategoryFromStored reads the same texts, but answers with a category for old or unknown
 * ones too.
 */
#include "core/records/SourceCategory.h"

#include <gtest/gtest.h>

TEST(SourceCategoryTest, StoredTextsAndDisplayNamesInDeclarationOrder)
{
    const struct
    {
        SourceCategory category;
        const char *stored;
        const char *display;
    } table[] = {
        {SourceCategory::FilmTV, "film_tv", "Film"},
        {SourceCategory::TV, "tv", "TV"},
        {SourceCategory::Game, "game", "Game"},
        {SourceCategory::Stock, "stock", "Stock"},
        {SourceCategory::Music, "music", "Music"},
        {SourceCategory::Manual, "manual", "Other"},
        {SourceCategory::OriginalFootage, "original_footage", "Original"},
    };
    // A new category needs a row here, at its place in the declaration order: the loop compares by
    // index, and this check stops it from reading past the shorter list.
    ASSERT_EQ(allSourceCategories.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        const auto &row = table[i];
        EXPECT_EQ(allSourceCategories[i], row.category) << row.stored;
        EXPECT_EQ(toString(row.category), QString::fromUtf8(row.stored));
        EXPECT_EQ(displayName(row.category), QString::fromUtf8(row.display));
        EXPECT_EQ(fromString<SourceCategory>(QString::fromUtf8(row.stored)), row.category);
        EXPECT_EQ(sourceCategoryFromStored(QString::fromUtf8(row.stored)), row.category);
    }
}

TEST(SourceCategoryTest, ExactConstructionRejectsOtherTexts)
{
    for (const char *text : {"Film_TV", "photo", "online", "Film", "", "tv "})
        EXPECT_EQ(fromString<SourceCategory>(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(SourceCategoryTest, StoredTextsOfEarlierVersionsAndUnknownTextsStillRead)
{
    // "photo" is the one old text here with a category of its own. Matching is by exact case, so
    // "Photo" and "Film_TV" fall back to Manual like any unknown text.
    const struct
    {
        const char *stored;
        SourceCategory category;
    } cases[] = {
        {"photo", SourceCategory::Stock},
        {"online", SourceCategory::Manual},
        {"news", SourceCategory::Manual},
        {"Photo", SourceCategory::Manual},
        {"Film_TV", SourceCategory::Manual},
        {"podcast", SourceCategory::Manual},
        {"", SourceCategory::Manual},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sourceCategoryFromStored(QString::fromUtf8(c.stored)), c.category) << c.stored;
}
