/*
 * Checks how encoder names are read from ffmpeg's encoder listing, first on a fixed text given
 * straight to the parser, then on the output of a real program run through a locator. The fixture
 * cases work in a temporary home, where a small shell script can play the part of ffmpeg.
 */
#include "TempHome.h"

#include "core/tools/ToolLocator.h"

#include <QFile>

TEST(EncoderProbe, ParsesVideoLinesOfTheEncoderTable)
{
    // The name is the second word of a row flagged V: " VF.... mpeg4" gives "mpeg4". The legend
    // row fits that shape too and gives "=", while the bare " V" has no second word and gives
    // nothing.
    const QString table = QStringLiteral(
        "Encoders:\n"
        " V..... = Video\n"
        " ------\n"
        " V....D libx264              libx264 H.264 / AVC\n"
        "\t.V.... odd                  a line starting with a dot and V\n"
        " VF.... mpeg4                MPEG-4 part 2\n"
        " A....D aac                  AAC (Advanced Audio Coding)\n"
        " S..... srt                  SubRip subtitle\n"
        " V\n");
    EXPECT_EQ(ToolLocator::parseVideoEncoders(table),
              (QSet<QString>{QStringLiteral("="), QStringLiteral("libx264"), QStringLiteral("odd"),
                             QStringLiteral("mpeg4")}));
    EXPECT_TRUE(ToolLocator::parseVideoEncoders(QString()).isEmpty());
}

class EncoderProbeTest : public TempHomeTest
{
};

TEST_F(EncoderProbeTest, RealMediaProcessorOffersLibx264)
{
    if (!ToolLocator::isExecutableFile(QStringLiteral("/usr/bin/ffmpeg")))
        GTEST_SKIP() << "the system's ffmpeg is not installed";
    EXPECT_TRUE(ToolLocator().ffmpegAvailableVideoEncoders(QStringLiteral("/usr/bin/ffmpeg"))
                    .contains(QStringLiteral("libx264")));
}

TEST_F(EncoderProbeTest, NoMediaProcessorGivesNoEncoders)
{
    const ToolLocator locator(homePath(QStringLiteral("empty-root")));
    EXPECT_TRUE(locator.ffmpegAvailableVideoEncoders().isEmpty());
    // A given path wins over whatever discovery would find.
    const QString fake = writeFile(QStringLiteral("fake-ffmpeg"), "#!/bin/sh\necho ' V..... fake  a fake encoder'\n");
    // Without the execute bit the script could not be started as a program.
    QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
    EXPECT_EQ(locator.ffmpegAvailableVideoEncoders(fake), QSet<QString>{QStringLiteral("fake")});
}
