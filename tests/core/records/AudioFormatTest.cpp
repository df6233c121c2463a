/*
 * Checks that each audio format has a fixed text, in declaration order, and that reading back
 * accepts this exact text but not a part of it or another letter case.
 */
#include "core/records/AudioFormat.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(AudioFormatTest, TextsInDeclarationOrderReadBack)
{
    const QStringList expected{QStringLiteral("mp3 (universal)"), QStringLiteral("best quality (m4a/opus)")};
    // Guards the indexing of `expected` in the loop.
    ASSERT_EQ(allAudioFormats.size(), size_t(expected.size()));
    for (size_t i = 0; i < allAudioFormats.size(); ++i) {
        EXPECT_EQ(toString(allAudioFormats[i]), expected[qsizetype(i)]);
        EXPECT_EQ(fromString<AudioFormat>(expected[qsizetype(i)]), allAudioFormats[i]);
    }
}

TEST(AudioFormatTest, OnlyTheExactTextReadsBack)
{
    for (const char *text : {"mp3", "MP3 (universal)", "best quality", "m4a", ""})
        EXPECT_EQ(fromString<AudioFormat>(QString::fromUtf8(text)), std::nullopt) << text;
}
