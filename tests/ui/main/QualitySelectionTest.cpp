/*
 * Feeds menu picks, given as the visible entry text, to a QualitySelection and checks both the
 * sentence its pills form and the values the next queue item gets. Picks build on each other, so
 * their order matters. The chosen audio format is remembered apart from the value handed to an
 * item, which is empty while video is selected.
 */
#include "ui/main/QualitySelection.h"


#include <gtest/gtest.h>

TEST(QualitySelection, MenuChoicesDecideTheNextItemsQuality)
{
    const struct {
        // Applied in order to a fresh selection. In the second case "best available" survives the
        // detour through "audio only", so going back to "video" gives Highest; in the last, an
        // unknown entry changes nothing.
        QStringList picks;
        QString sentence; // format pill, connective, second pill
        QualityChoice quality;
        std::optional<AudioFormat> audio;
    } cases[] = {
        {{}, QStringLiteral("video at default quality"), QualityChoice::Default, std::nullopt},
        {{QStringLiteral("best available"), QStringLiteral("audio only"), QStringLiteral("video")},
         QStringLiteral("video at best available"), QualityChoice::Highest, std::nullopt},
        {{QStringLiteral("audio only")}, QStringLiteral("audio only as mp3"), QualityChoice::AudioOnly, AudioFormat::Mp3},
        {{QStringLiteral("audio only"), QStringLiteral("best quality (m4a/opus)")},
         QStringLiteral("audio only as best quality"), QualityChoice::AudioOnly, AudioFormat::Best},
        {{QStringLiteral("best available"), QStringLiteral("default quality")},
         QStringLiteral("video at default quality"), QualityChoice::Default, std::nullopt},
        {{QStringLiteral("not an entry")}, QStringLiteral("video at default quality"), QualityChoice::Default, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picks.join(u" / ").toStdString());
        QualitySelection s;
        for (const QString &pick : c.picks)
            s.choose(pick);
        // The three parts are joined by spaces: "video", "at" and "default quality" make the first
        // sentence.
        EXPECT_EQ(s.formatPillTitle() + u' ' + s.connective() + u' ' + s.secondPillTitle(), c.sentence);
        EXPECT_EQ(s.selectedQuality, c.quality);
        EXPECT_EQ(s.itemAudioFormat(), c.audio);
    }
}

TEST(QualitySelection, AudioFormatIsKeptAcrossAVideoDetour)
{
    QualitySelection s;
    s.choose(QStringLiteral("audio only"));
    s.choose(QStringLiteral("best quality (m4a/opus)"));
    s.choose(QStringLiteral("video"));
    // No format for a video item, although Best is still remembered and returns below without
    // being picked again.
    EXPECT_EQ(s.itemAudioFormat(), std::nullopt);
    EXPECT_EQ(s.hint(), QStringLiteral("audio-only sources will always fall back to mp3"));
    s.choose(QStringLiteral("audio only"));
    EXPECT_EQ(s.itemAudioFormat(), AudioFormat::Best);
    // The second menu now lists audio formats, as the format pill says audio only.
    EXPECT_EQ(s.secondMenu(), QStringList({QStringLiteral("mp3"), QStringLiteral("best quality (m4a/opus)")}));
    EXPECT_EQ(s.infoBlocks().first().title, QStringLiteral("mp3"));
    EXPECT_EQ(s.hint(), QStringLiteral("video sources: only the audio track will be kept"));
}
