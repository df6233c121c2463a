#include "core/adoption/FilenameAnalysis.h"

#include <gtest/gtest.h>

using namespace ExternalFileAdoption;

TEST(FilenameAnalysis, VerdictsOfNames)
{
    const struct
    {
        const char *name;
        FilenameAnalysis expected;
    } cases[] = {
        {"@someone - Trip recap [aB3dE5fG7hJ] (2024-01-15).mp4", FilenameAnalysis::youtubeIdFound(QStringLiteral("aB3dE5fG7hJ"))},
        // The bracketed digits hold no letter; neither does the same run standing free.
        {"[12345678901] interview.mp4", FilenameAnalysis::garbage()},
        {"Screenshots.mov", FilenameAnalysis::youtubeIdFound(QStringLiteral("Screenshots"))},
        // A run of 20 id characters is no id; its pieces are words.
        {"my-video-aB3dE5fG7hJ.mp4", FilenameAnalysis::garbage()},
        {"IMG_1234.jpg", FilenameAnalysis::garbage()},
        {"John Smith interview about climate policy.mov",
         FilenameAnalysis::searchable(QStringLiteral("john smith interview about climate policy"))},
        // "from" is part of a site word; codec and resolution are junk.
        {"Speech from the summit 2160p x264.mkv", FilenameAnalysis::searchable(QStringLiteral("speech the summit"))},
        {"xkqzpwrt one two three.mp4", FilenameAnalysis::searchable(QStringLiteral("one two three"))},
        // Exactly 3 vowels in 20 letters is not below the limit.
        {"abcdefghijklmnpqrstv one two.mp4", FilenameAnalysis::searchable(QStringLiteral("abcdefghijklmnpqrstv one two"))},
        {"abcd1234 one two.mp4", FilenameAnalysis::searchable(QStringLiteral("abcd1234 one two"))},
        {"20240115clip one two.mp4", FilenameAnalysis::garbage()},
        {"", FilenameAnalysis::garbage()},
        {"-_. []().mp4", FilenameAnalysis::garbage()},
        // The domain site word drops the pieces it holds.
        {"yt1s speech summit talk.mp4", FilenameAnalysis::searchable(QStringLiteral("speech summit talk"))},
        {"net speech summit.mp4", FilenameAnalysis::searchable(QStringLiteral("net speech summit"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(analyzeFilename(QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST(FilenameAnalysis, FixedWordSets)
{
    EXPECT_EQ(junkTokens().size(), 59);
    EXPECT_TRUE(junkTokens().contains(QStringLiteral("clip")));
    EXPECT_EQ(downloaderSiteWords().size(), 12);
    EXPECT_EQ(downloaderSiteWords().at(1), QStringLiteral("savefrom"));
}

TEST(FilenameAnalysis, SearchTextOfNames)
{
    const std::pair<const char *, const char *> cases[] = {
        {"@someone - Trip recap [aB3dE5fG7hJ] (2024-01-15).mp4", "@someone trip recap"},
        {"a 1080p x264 2024 big_Interview.mov", "big interview"},
        {"x 12 20240115ab 1080p.mp4", ""},
        // "mate" is part of a downloader-site word.
        {"mate talks ab12cd34ef.mp4", "talks ab12cd34ef"},
        {"report-12345678ab.mov", "report"},
        {"no_extension", "no extension"},
        // A piece holding a downloader-site word goes as well as one the word holds.
        {"savefromnet harbour fire.mp4", "harbour fire"},
        // Eleven characters with a letter read as a video id; eleven digits are a number.
        {"harbour abcdefghijk 12345678901.mp4", "harbour"},
        // Eight or more characters, more than half of them digits; exactly half stays.
        {"harbour 1234abcd 12345abc.mp4", "harbour 1234abcd"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(cleanFilenameForSearch(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}
