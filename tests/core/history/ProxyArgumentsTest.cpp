/*
 * Pins down how a proxy job's ffmpeg command line is built, how proxy files are named and found
 * again, and how ffmpeg's output becomes a fraction done. The plain tests pass texts and formats
 * straight to the functions and create no files. The fixture test at the end lays out a library in
 * a temporary home and looks proxies up there. The parts meet in the file names: the pattern
 * proxyPath builds is the one findExistingProxies has to recognise, while the name partialPath
 * builds must not match it. The `-progress pipe:1` arguments likewise ask for the lines that
 * Progress later parses.
 */
#include "core/history/ProxyArguments.h"
#include "core/history/ProxyQueueManager.h"

#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using ProxyQueueManager::Format;

// Cuts at each single space, so no argument in the tables may contain a space, and a doubled space
// in a table would add an empty argument and fail the comparison.
QStringList split(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

TEST(ProxyArgumentsTest, ArgumentListsOfEveryFormatAndEncoder)
{
    struct Case
    {
        Format format;
        const char *encoder;
        const char *middle; // between the input and the output
    };
    // A scale of -2:720 fixes the height and lets ffmpeg pick an even width that keeps the shape,
    // so 1920x1080 becomes 1280x720. The libx264 rows are steered by -crf, the other video rows by
    // a bitrate with a buffer of twice that rate, such as 2500k and 5000k. The audio rows name a
    // video encoder too, to show that it leaves no trace in the list.
    const Case cases[] = {
        {Format::VideoHigh, "libx264",
         "-c:v libx264 -preset fast -crf 23 -vf scale=-2:1080 -c:a aac -b:a 128k -map_metadata 0"},
        {Format::VideoDefault, "libx264",
         "-c:v libx264 -preset fast -crf 23 -vf scale=-2:720 -c:a aac -b:a 128k -map_metadata 0"},
        {Format::VideoLow, "libx264",
         "-c:v libx264 -preset fast -crf 28 -vf scale=-2:480 -c:a aac -b:a 96k -map_metadata 0"},
        {Format::VideoHigh, "mpeg4",
         "-c:v mpeg4 -b:v 5000k -maxrate 6000k -bufsize 10000k -vf scale=-2:1080 -pix_fmt yuv420p -c:a aac "
         "-b:a 128k -map_metadata 0"},
        {Format::VideoDefault, "mpeg4",
         "-c:v mpeg4 -b:v 2500k -maxrate 3000k -bufsize 5000k -vf scale=-2:720 -pix_fmt yuv420p -c:a aac "
         "-b:a 128k -map_metadata 0"},
        {Format::VideoLow, "h264_videotoolbox",
         "-c:v h264_videotoolbox -b:v 1200k -maxrate 1500k -bufsize 2400k -vf scale=-2:480 -pix_fmt yuv420p "
         "-c:a aac -b:a 96k -map_metadata 0"},
        {Format::AudioHigh, "libx264", "-vn -c:a flac -compression_level 5 -map_metadata 0"},
        {Format::AudioStandard, "mpeg4", "-vn -c:a libmp3lame -b:a 320k -map_metadata 0 -id3v2_version 3"},
    };
    for (const Case &c : cases) {
        // The progress switch must add its two arguments just before the output path and change
        // nothing else.
        for (const bool progress : {false, true}) {
            // The input path holds a space on purpose and is added outside split(): it has to stay
            // one argument, without quoting.
            QStringList expected = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("/lib/a b.mov")} + split(c.middle);
            if (progress)
                expected << QStringLiteral("-progress") << QStringLiteral("pipe:1");
            expected << QStringLiteral("/lib/_proxies/out.mp4");
            EXPECT_EQ(ProxyArguments::arguments(QStringLiteral("/lib/a b.mov"), QStringLiteral("/lib/_proxies/out.mp4"), c.format,
                                                QLatin1String(c.encoder), progress),
                      expected)
                << ProxyQueueManager::formatText(c.format).toStdString() << " " << c.encoder << " " << progress;
        }
    }
    // An audio format has no video arguments, even when a usable encoder is named.
    EXPECT_TRUE(ProxyArguments::videoArgs(Format::AudioHigh, QStringLiteral("libx264")).isEmpty());
}

TEST(ProxyArgumentsTest, ProxyNamesDropOnlyTheLastExtension)
{
    // The cut is at the last dot: "My Clip.v2.mov" keeps "My Clip.v2", then gains "_proxy_draft"
    // and ".mp3".
    EXPECT_EQ(ProxyArguments::proxyPath(QStringLiteral("/lib/My Clip.v2.mov"), QStringLiteral("/lib"), QStringLiteral("draft"),
                                        ProxyArguments::outputExtension(Format::AudioStandard)),
              QStringLiteral("/lib/_proxies/My Clip.v2_proxy_draft.mp3"));
    // The source lies outside the library here, yet its proxy still goes to the library's own
    // `_proxies` folder; the source's folder plays no part in the path.
    EXPECT_EQ(ProxyArguments::proxyPath(QStringLiteral("/else/Clip.mov"), QStringLiteral("/lib"), QStringLiteral("standard"),
                                        ProxyArguments::outputExtension(Format::VideoDefault)),
              QStringLiteral("/lib/_proxies/Clip_proxy_standard.mp4"));
    EXPECT_EQ(ProxyArguments::outputExtension(Format::AudioHigh), QStringLiteral("flac"));
    // The partial file keeps the container's extension and is never taken for a proxy.
    EXPECT_EQ(ProxyArguments::partialPath(QStringLiteral("/lib/_proxies/Clip_proxy_high.mp4")),
              QStringLiteral("/lib/_proxies/.Clip_proxy_high.partial.mp4"));
}

TEST(ProxyArgumentsTest, FormatTextsAreExact)
{
    // The text must match exactly, case included. Anything else, the empty text too, gives no
    // format instead of a default one.
    EXPECT_EQ(ProxyQueueManager::formatFromText(QStringLiteral("video default")), Format::VideoDefault);
    EXPECT_EQ(ProxyQueueManager::formatFromText(QStringLiteral("audio standard")), Format::AudioStandard);
    EXPECT_FALSE(ProxyQueueManager::formatFromText(QStringLiteral("Video Default")));
    EXPECT_FALSE(ProxyQueueManager::formatFromText(QStringLiteral("")));
    EXPECT_TRUE(ProxyArguments::isAudio(Format::AudioHigh));
    EXPECT_FALSE(ProxyArguments::isAudio(Format::VideoLow));
}

TEST(ProxyArgumentsTest, EncoderPreference)
{
    // The order of preference is libx264, then h264_videotoolbox, then mpeg4. Other encoders, such
    // as libvpx, are not taken as a substitute, so a set without the three gives no encoder at
    // all.
    const std::pair<QSet<QString>, std::optional<QString>> cases[] = {
        {{QStringLiteral("libx264"), QStringLiteral("mpeg4"), QStringLiteral("png")}, QStringLiteral("libx264")},
        {{QStringLiteral("h264_videotoolbox"), QStringLiteral("mpeg4")}, QStringLiteral("h264_videotoolbox")},
        {{QStringLiteral("mpeg4"), QStringLiteral("libvpx")}, QStringLiteral("mpeg4")},
        {{QStringLiteral("libvpx"), QStringLiteral("png")}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto &[available, expected] : cases)
        EXPECT_EQ(ProxyArguments::preferredVideoEncoder(available), expected) << expected.value_or(QStringLiteral("none")).toStdString();
}

TEST(ProxyArgumentsTest, DurationAndProgress)
{
    // Hours, minutes and seconds are summed: 00:01:30.50 is 60 + 30.5 = 90.5. The closing comma is
    // required because text may arrive in pieces, and a number cut off in the middle would
    // otherwise be read as a shorter duration.
    const std::pair<const char *, std::optional<double>> durations[] = {
        {"  Duration: 00:01:30.50, start: 0.000000, bitrate: 1 kb/s", 90.5},
        {"Duration: 01:00:02.00,", 3602.0},
        {"Duration: N/A, start: 0.000000", std::nullopt},
        {"Duration: 00:01:30.50", std::nullopt}, // no comma
        {"no duration here,", std::nullopt},
    };
    for (const auto &[text, expected] : durations)
        EXPECT_EQ(ProxyArguments::parseDuration(QString::fromUtf8(text)), expected) << text;

    // One object takes both streams, and the order of the calls below matters: each expectation
    // rests on the lines fed before it.
    ProxyArguments::Progress progress;
    EXPECT_FALSE(progress.addOutputLine(QStringLiteral("out_time_ms=1000"))); // no duration yet
    // Kept although nothing can be reported yet. Once the duration is known, this latest value
    // gives 9050000 / 90500000 = 0.1, and the earlier 1000 is forgotten.
    EXPECT_FALSE(progress.addOutputLine(QStringLiteral("out_time_ms=9050000")));
    EXPECT_FALSE(progress.addErrorText(QStringLiteral("Input #0, mov,mp4\n  Duration: 00:01:")));
    EXPECT_FALSE(progress.durationMicroseconds());
    // A duration split over two reads; the report that came before it counts once it is known,
    // by its latest line.
    EXPECT_EQ(progress.addErrorText(QStringLiteral("30.50, start: 0.0\n")), 0.1);
    EXPECT_EQ(progress.durationMicroseconds(), 90'500'000);
    EXPECT_FALSE(progress.addErrorText(QStringLiteral("Duration: 00:00:01.00,\n"))); // only the first one counts
    EXPECT_EQ(progress.durationMicroseconds(), 90'500'000);
    // The value counts microseconds in spite of its key: 45250000 of 90500000 is one half.
    EXPECT_EQ(progress.addOutputLine(QStringLiteral("out_time_ms=45250000")), 0.5);
    // Blanks around the number are ignored, and a position past the end is held at 1.0. The number
    // is too large for 32 bits.
    EXPECT_EQ(progress.addOutputLine(QStringLiteral("out_time_ms=\t99999999999 ")), 1.0);
    EXPECT_FALSE(progress.addOutputLine(QStringLiteral("out_time_ms=N/A")));
    EXPECT_FALSE(progress.addOutputLine(QStringLiteral("out_time_us=45250000")));

    // Without a usable duration there is nothing to divide by, so no position ever yields a
    // fraction.
    ProxyArguments::Progress unknown;
    EXPECT_FALSE(unknown.addOutputLine(QStringLiteral("out_time_ms=100")));
    EXPECT_FALSE(unknown.addErrorText(QStringLiteral("Duration: N/A, bitrate: N/A\n")));
    EXPECT_FALSE(unknown.addOutputLine(QStringLiteral("out_time_ms=100")));
}

class ProxyFilesTest : public TempHomeTest
{
};

// The draft tier comes before high although it was written later, and within draft flac comes
// before mp3.
TEST_F(ProxyFilesTest, ExistingProxiesInTierThenExtensionOrder)
{
    const QString library = homePath(QStringLiteral("lib"));
    writeFile(QStringLiteral("lib/_proxies/Clip_proxy_high.mp4"), "v");
    writeFile(QStringLiteral("lib/_proxies/Clip_proxy_draft.flac"), "a");
    writeFile(QStringLiteral("lib/_proxies/Clip_proxy_draft.mp3"), "a");
    // A half-written file and another clip's proxy must both stay out of the result for Clip.mov.
    writeFile(QStringLiteral("lib/_proxies/.Clip_proxy_standard.partial.mp4"), "half");
    writeFile(QStringLiteral("lib/_proxies/Other_proxy_draft.mp4"), "v");
    // A link that leads nowhere is no proxy.
    ASSERT_TRUE(QFile::link(homePath(QStringLiteral("lib/_proxies/missing.mp4")), homePath(QStringLiteral("lib/_proxies/Clip_proxy_standard.mp3"))));
    const QStringList clip{homePath(QStringLiteral("lib/_proxies/Clip_proxy_draft.flac")), homePath(QStringLiteral("lib/_proxies/Clip_proxy_draft.mp3")),
                           homePath(QStringLiteral("lib/_proxies/Clip_proxy_high.mp4"))};
    // Tested on the disk one by one, and looked up in one read of the folder.
    EXPECT_EQ(ProxyQueueManager::findExistingProxies(homePath(QStringLiteral("lib/Clip.mov")), library), clip);
    EXPECT_TRUE(ProxyQueueManager::findExistingProxies(homePath(QStringLiteral("lib/None.mov")), library).isEmpty());
    // The set of names is a snapshot that can serve lookups for many clips. Both ways of asking
    // must agree, and the dangling link must be missing from this one too.
    const QSet<QString> names = ProxyQueueManager::proxyFolderNames(library);
    EXPECT_EQ(ProxyQueueManager::findExistingProxies(homePath(QStringLiteral("lib/Clip.mov")), library, names), clip);
    EXPECT_TRUE(ProxyQueueManager::findExistingProxies(homePath(QStringLiteral("lib/None.mov")), library, names).isEmpty());
    // A library folder that does not exist gives no proxies and no failure.
    EXPECT_TRUE(ProxyQueueManager::findExistingProxies(homePath(QStringLiteral("lib/Clip.mov")), homePath(QStringLiteral("nothing")),
                                                       ProxyQueueManager::proxyFolderNames(homePath(QStringLiteral("nothing"))))
                    .isEmpty());
}

} // namespace
