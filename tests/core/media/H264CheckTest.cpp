#include "../download/StepFixture.h"

#include "download/MediaProcessorPass.h"
#include "media/H264Check.h"

#include <gtest/gtest.h>

using H264Check::Verdict;

class H264CheckTest : public StepTest
{
protected:
    Verdict check(const QString &ffprobe, const QString &path)
    {
        ProcessRunner runner;
        return settle(H264Check::check(&runner, ffprobe, path));
    }
};

TEST_F(H264CheckTest, GeneratedClipsGetTheirVerdicts)
{
    const QString ffprobe = H264Check::ffprobePath(QStringLiteral("/usr/bin/ffmpeg"));
    EXPECT_EQ(ffprobe, QStringLiteral("/usr/bin/ffprobe"));
    const QString mp4 = makeClip(homePath(QStringLiteral("h264.mp4")), h264Mp4());
    const QString webm = makeClip(homePath(QStringLiteral("vp9.webm")), vp9Webm());
    const QString m4a = makeClip(homePath(QStringLiteral("audio.m4a")), audioOnly());
    const QString h264InMkv = makeClip(homePath(QStringLiteral("h264.mkv")), h264Mp4());
    ASSERT_FALSE(mp4.isEmpty() || webm.isEmpty() || m4a.isEmpty() || h264InMkv.isEmpty());
    const QString broken = writeFile(QStringLiteral("broken.mp4"), "not a movie");

    struct Case
    {
        QString path;
        Verdict verdict;
        MediaProcessorPass::Kind atDefault;
    };
    const Case cases[] = {
        {mp4, Verdict::H264, MediaProcessorPass::Kind::TagOnly},
        {webm, Verdict::OtherVideo, MediaProcessorPass::Kind::Reencode},
        {h264InMkv, Verdict::OtherVideo, MediaProcessorPass::Kind::Reencode},
        {m4a, Verdict::NoVideo, MediaProcessorPass::Kind::TagOnly},
        {broken, Verdict::Unreadable, MediaProcessorPass::Kind::Reencode},
    };
    for (const Case &c : cases) {
        const Verdict verdict = check(ffprobe, c.path);
        EXPECT_EQ(verdict, c.verdict) << c.path.toStdString();
        EXPECT_EQ(MediaProcessorPass::decide(QualityChoice::Default, c.path, verdict), c.atDefault)
            << c.path.toStdString();
    }
    EXPECT_EQ(check(homePath(QStringLiteral("no/ffprobe")), mp4), Verdict::Unreadable);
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

TEST(MediaProcessorDecision, OnlyADefaultVideoContainerIsProbed)
{
    struct Case
    {
        QualityChoice quality;
        const char *path;
        bool probed;
    };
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
        if (!c.probed) {
            EXPECT_EQ(MediaProcessorPass::decide(c.quality, QString::fromLatin1(c.path),
                                                 Verdict::OtherVideo),
                      MediaProcessorPass::Kind::TagOnly)
                << c.path;
        }
    }
}
