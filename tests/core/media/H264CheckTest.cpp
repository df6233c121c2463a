/*
 * Checks how a media file is sorted into H.264, other video, no video or unreadable, and which
 * processing kind follows from that verdict. The first test runs the whole check on generated
 * clips with a real ffmpeg, while the next two feed canned text to the parsers of ffprobe's JSON
 * and ffmpeg's stream listing and need no tool. The last one covers which files are probed at all
 * and what is decided for those that are not.
 */
#include "../download/StepFixture.h"

#include "core/download/MediaProcessorPass.h"
#include "core/media/H264Check.h"
#include "core/tools/ToolLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using H264Check::Verdict;

class H264CheckTest : public StepTest
{
protected:
    Verdict check(const QString &ffmpeg, const QString &path)
    {
        // The check gets a pointer to this local runner, so the result has to be settled before
        // the function returns and the runner is destroyed.
        ProcessRunner runner;
        return settle(H264Check::check(&runner, ffmpeg, path));
    }
};

TEST_F(H264CheckTest, GeneratedClipsGetTheirVerdictsWithOrWithoutFFprobe)
{
    EXPECT_EQ(ToolLocator::ffprobePath(QStringLiteral("/usr/bin/ffmpeg")),
              QStringLiteral("/usr/bin/ffprobe"));
    // A folder that holds ffmpeg alone, as the tool install leaves it.
    const QString alone = homePath(QStringLiteral("bin/ffmpeg"));
    QDir().mkpath(homePath(QStringLiteral("bin")));
    // The link gives a working ffmpeg in a folder with no ffprobe beside it. The assertion on the
    // next line guards the second round of the loop below, which would only repeat the first if an
    // ffprobe were found there.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/ffmpeg"), alone));
    ASSERT_FALSE(QFileInfo::exists(ToolLocator::ffprobePath(alone)));
    const QString mp4 = makeClip(homePath(QStringLiteral("h264.mp4")), h264Mp4());
    const QString webm = makeClip(homePath(QStringLiteral("vp9.webm")), vp9Webm());
    const QString m4a = makeClip(homePath(QStringLiteral("audio.m4a")), audioOnly());
    // Made with the same recipe as the mp4 clip, under an mkv name. The table below expects
    // another verdict for it, so the container counts and not just the codec.
    const QString h264InMkv = makeClip(homePath(QStringLiteral("h264.mkv")), h264Mp4());
    ASSERT_FALSE(mp4.isEmpty() || webm.isEmpty() || m4a.isEmpty() || h264InMkv.isEmpty());
    const QString broken = writeFile(QStringLiteral("broken.mp4"), "not a movie");

    struct Case
    {
        QString path;
        Verdict verdict;
        MediaProcessorPass::Kind atDefault;
    };
    // At default quality only OtherVideo and Unreadable lead to a re-encode. A file that could not
    // be read is thus handled like one known to need conversion, while a file without video is
    // only tagged.
    const Case cases[] = {
        {mp4, Verdict::H264, MediaProcessorPass::Kind::TagOnly},
        {webm, Verdict::OtherVideo, MediaProcessorPass::Kind::Reencode},
        {h264InMkv, Verdict::OtherVideo, MediaProcessorPass::Kind::Reencode},
        {m4a, Verdict::NoVideo, MediaProcessorPass::Kind::TagOnly},
        {broken, Verdict::Unreadable, MediaProcessorPass::Kind::Reencode},
    };
    for (const QString &ffmpeg : {QStringLiteral("/usr/bin/ffmpeg"), alone}) {
        for (const Case &c : cases) {
            const Verdict verdict = check(ffmpeg, c.path);
            EXPECT_EQ(verdict, c.verdict) << ffmpeg.toStdString() << " " << c.path.toStdString();
            EXPECT_EQ(MediaProcessorPass::decide(QualityChoice::Default, c.path, verdict),
                      c.atDefault)
                << ffmpeg.toStdString() << " " << c.path.toStdString();
        }
    }
    // A tool that cannot be started gives the same verdict as a broken file, even though this clip
    // is a good one.
    EXPECT_EQ(check(homePath(QStringLiteral("no/ffmpeg")), mp4), Verdict::Unreadable);
}

TEST(H264CheckVerdict, ReadsTheFirstVideoStreamThatIsNotACoverPicture)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray json;
        Verdict verdict;
    };
    // Audio entries and pictures with attached_pic set to 1 are passed over, and the first stream
    // left decides: in "cover first" that is the third entry, tagged avc1. A stream without a
    // disposition counts as real video, as in "hevc". An empty streams array means NoVideo, but a
    // missing one means Unreadable, and a non-zero exit status overrides even well-formed JSON.
    const Case cases[] = {
        {"cover first", 0,
         R"({"streams":[{"codec_type":"audio","codec_tag_string":"mp4a"},
            {"codec_type":"video","codec_tag_string":"[0][0][0][0]",
             "disposition":{"attached_pic":1}},
            {"codec_type":"video","codec_tag_string":"avc1","disposition":{"attached_pic":0}}]})",
         Verdict::H264},
        {"hevc", 0, R"({"streams":[{"codec_type":"video","codec_tag_string":"hvc1"}]})",
         Verdict::OtherVideo},
        {"only a cover", 0,
         R"({"streams":[{"codec_type":"video","codec_tag_string":"avc1",
                         "disposition":{"attached_pic":1}}]})",
         Verdict::NoVideo},
        {"no streams", 0, R"({"streams":[]})", Verdict::NoVideo},
        {"empty object", 0, "{}", Verdict::Unreadable},
        {"not json", 0, "avc1", Verdict::Unreadable},
        {"failed", 1, R"({"streams":[{"codec_type":"video","codec_tag_string":"avc1"}]})",
         Verdict::Unreadable},
    };
    for (const Case &c : cases)
        EXPECT_EQ(H264Check::verdict(c.status, c.json), c.verdict) << c.name;
}

TEST(H264CheckVerdict, ReadsFFmpegsListingOfTheInputsStreams)
{
    const QString input = QStringLiteral("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':");
    const QString avc =
        QStringLiteral("  Stream #0:1[0x2](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, "
                       "64x48, 25 fps (default)");
    const QString cover = QStringLiteral(
        "  Stream #0:2: Video: mjpeg (Baseline), yuvj420p(pc), 300x300, 90k tbn (attached pic)");
    struct Case
    {
        const char *name;
        QStringList lines;
        Verdict verdict;
    };
    // H264 needs the avc1 tag in the stream line, so h264 in matroska, which shows no tag, is
    // OtherVideo. A stream only counts where its line starts with the Stream marker: the title
    // that quotes one is skipped and the vp9 line below it decides. Without an Input line the
    // result is Unreadable instead of NoVideo.
    const Case cases[] = {
        {"h264 after audio", {input, QStringLiteral("  Metadata:"), QStringLiteral("    title           : x"),
                              QStringLiteral("  Stream #0:0[0x1](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz"),
                              avc, QStringLiteral("At least one output file must be specified")},
         Verdict::H264},
        {"cover first", {input, cover, avc}, Verdict::H264},
        {"only a cover", {input, cover}, Verdict::NoVideo},
        {"hevc", {input, QStringLiteral("  Stream #0:0: Video: hevc (Main) (hvc1 / 0x31637668), yuv420p")},
         Verdict::OtherVideo},
        {"h264 in matroska", {input, QStringLiteral("  Stream #0:0: Video: h264 (High), yuv420p(progressive)")},
         Verdict::OtherVideo},
        {"vp9", {input, QStringLiteral("  Stream #0:0(eng): Video: vp9 (Profile 0), yuv420p(tv)")},
         Verdict::OtherVideo},
        {"audio only", {input, QStringLiteral("  Stream #0:0: Audio: mp3, 44100 Hz, stereo")}, Verdict::NoVideo},
        {"a title posing as a stream",
         {input, QStringLiteral("    title           :   Stream #0:0: Video: h264 (avc1 / 0x31637661)"),
          QStringLiteral("  Stream #0:0: Video: vp9, yuv420p")},
         Verdict::OtherVideo},
        {"not media", {QStringLiteral("a.mp4: Invalid data found when processing input")}, Verdict::Unreadable},
        {"nothing", {}, Verdict::Unreadable},
    };
    for (const Case &c : cases)
        EXPECT_EQ(H264Check::listingVerdict(c.lines), c.verdict) << c.name;
}

TEST(MediaProcessorDecision, OnlyADefaultVideoContainerIsProbed)
{
    struct Case
    {
        QualityChoice quality;
        const char *path;
        bool probed;
    };
    // The extension is compared with its case, so a.MP4 is not probed although a.mp4 is.
    const Case cases[] = {
        {QualityChoice::Default, "/l/a.mp4", true},   {QualityChoice::Default, "/l/a.mkv", true},
        {QualityChoice::Default, "/l/a.webm", true},  {QualityChoice::Default, "/l/a.MP4", false},
        {QualityChoice::Default, "/l/a.mov", false},  {QualityChoice::Default, "/l/a.mp3", false},
        {QualityChoice::Highest, "/l/a.webm", false}, {QualityChoice::AudioOnly, "/l/a.mp4", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MediaProcessorPass::needsCodecCheck(c.quality, QString::fromLatin1(c.path)),
                  c.probed)
            << c.path;
        // OtherVideo would mean a re-encode for a probed file. Passing it here shows that the
        // verdict has no effect on files outside the probed group, which are tagged only.
        if (!c.probed) {
            EXPECT_EQ(MediaProcessorPass::decide(c.quality, QString::fromLatin1(c.path),
                                                 Verdict::OtherVideo),
                      MediaProcessorPass::Kind::TagOnly)
                << c.path;
        }
    }
}
