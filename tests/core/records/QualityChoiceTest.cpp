/*
 * Checks that each quality choice converts to its fixed text and back. fromString takes the exact
 * text or gives std::nullopt, without trimming or folding case.
 */
#include "core/records/QualityChoice.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(QualityChoiceTest, TextsInDeclarationOrderReadBack)
{
    const QStringList expected{QStringLiteral("Default"), QStringLiteral("Highest Quality"),
                               QStringLiteral("Audio Only")};
    // Stops the test before the loop, which uses one index for both lists.
    ASSERT_EQ(allQualityChoices.size(), size_t(expected.size()));
    for (size_t i = 0; i < allQualityChoices.size(); ++i) {
        EXPECT_EQ(toString(allQualityChoices[i]), expected[qsizetype(i)]);
        EXPECT_EQ(fromString<QualityChoice>(expected[qsizetype(i)]), allQualityChoices[i]);
    }
}

TEST(QualityChoiceTest, OnlyTheExactTextReadsBack)
{
    for (const char *text : {"default", "Default ", " Default", "highest quality", "Audio", ""})
        EXPECT_EQ(fromString<QualityChoice>(QString::fromUtf8(text)), std::nullopt) << text;
}
