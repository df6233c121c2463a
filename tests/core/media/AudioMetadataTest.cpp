#include "core/media/AudioMetadata.h"

#include "TempHome.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

using namespace ImageMetadata;

namespace {

class AudioMetadataTest : public TempHomeTest
{
protected:
    // Skipping in SetUp keeps the test body from running, so the helpers can rely on m_ffmpeg
    // being set. The tests that use broken files alone are skipped along with the rest.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (m_ffmpeg.isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    // A fifth of a second of silence in the container the name's extension asks for.
    QString silence(const QString &name) const
    {
        // ffmpeg chooses the container by the extension of this path, so the name decides between
        // mp3 and wav. Input metadata is dropped with -map_metadata -1, which leaves the tags to
        // the tests.
        const QString path = homePath(name);
        QProcess ffmpeg;
        ffmpeg.start(m_ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"),
                                QStringLiteral("-f"), QStringLiteral("lavfi"),
                                QStringLiteral("-i"), QStringLiteral("anullsrc=r=22050:cl=mono"),
                                QStringLiteral("-t"), QStringLiteral("0.2"),
                                QStringLiteral("-map_metadata"), QStringLiteral("-1"),
                                QStringLiteral("-y"), path});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
        return path;
    }

    // An mp3 whose ID3v2 tag holds the given text frames, saved as ID3v2 version `version`.
    QString mp3With(const QString &name, const std::vector<std::pair<const char *, const char *>> &frames,
                    int version = 4) const
    {
        const QString path = silence(name);
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        // Passing true creates the tag when the file has none, so the pointer can be used without
        // a check. The file owns it.
        TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
        for (const auto &[id, text] : frames) {
            // The tag takes ownership in addFrame(), so the frame must not be deleted here.
            auto *frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id),
                                                                     TagLib::String::UTF8);
            frame->setText(TagLib::String(text, TagLib::String::UTF8));
            tag->addFrame(frame);
        }
        // StripOthers removes any other kind of tag, so what the reader finds can come from these
        // frames alone.
        EXPECT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                              TagLib::ID3v2::Version(version)));
        return path;
    }

    // An empty optional means the file gave nothing worth showing, which the tests treat as a
    // normal answer.
    static std::optional<AudioMetadata> read(const QString &path)
    {
        return readAudioMetadata(path).result();
    }

    QString m_ffmpeg;
};

} // namespace

TEST_F(AudioMetadataTest, YearComesFromTheYearFrameElseTheRecordingTime)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<const char *, const char *>> frames;
        int version;
        std::optional<QString> year;
    };
    // In the first case both frames are present and TYER wins over TDRC, giving 2019 and not 2011.
    // Just the year of a longer date is kept: 2018-11-30T10:00 becomes 2018.
    const Case cases[] = {
        {"year24.mp3", {{"TYER", "2019-05-02"}, {"TDRC", "2011"}}, 4, QStringLiteral("2019")},
        {"year23.mp3", {{"TYER", "2019-05-02"}}, 3, QStringLiteral("2019")},
        {"recorded.mp3", {{"TDRC", "2018-11-30T10:00"}}, 4, QStringLiteral("2018")},
        {"undated.mp3", {}, 4, std::nullopt},
    };
    for (const Case &c : cases) {
        // A copy, since the cases are const. The title and artist added to it ensure that the
        // undated file still yields metadata, so its missing year can be checked.
        auto frames = c.frames;
        frames.push_back({"TIT2", "Harbour Theme"});
        frames.push_back({"TPE1", "Ana Ruiz"});
        const auto metadata = read(mp3With(QString::fromUtf8(c.name), frames, c.version));
        ASSERT_TRUE(metadata) << c.name;
        EXPECT_EQ(metadata->title, QStringLiteral("Harbour Theme")) << c.name;
        EXPECT_EQ(metadata->artist, QStringLiteral("Ana Ruiz")) << c.name;
        EXPECT_EQ(metadata->year, c.year) << c.name;
        EXPECT_FALSE(metadata->musicLibrary) << c.name;
    }
}

TEST_F(AudioMetadataTest, CopyrightLineNamesTheLibraryBeforeTheFileName)
{
    const QString path = silence(QStringLiteral("epidemic_cue.wav"));
    {
        // The inner block closes the file before it is read back.
        TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
        TagLib::PropertyMap properties;
        properties.insert("COPYRIGHT", TagLib::StringList("Licensed via Artlist"));
        properties.insert("ALBUM", TagLib::StringList("Cues"));
        file.setProperties(properties);
        ASSERT_TRUE(file.save());
    }
    const auto metadata = read(path);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->musicLibrary, QStringLiteral("Artlist"));
    EXPECT_EQ(metadata->copyright, QStringLiteral("Licensed via Artlist"));
    EXPECT_EQ(metadata->album, QStringLiteral("Cues"));
    // Missing tags stay empty instead of becoming empty texts.
    EXPECT_FALSE(metadata->title);
    EXPECT_FALSE(metadata->year);

    // A library the copyright check does not know leaves the name's verdict (here none), and
    // album and copyright alone are not enough.
    const QString plain =
        mp3With(QStringLiteral("track.mp3"), {{"TALB", "Cues"}, {"TCOP", "Soundstripe licence"}});
    EXPECT_FALSE(read(plain));
}

// The contents cannot be parsed, but the name still gives a library, and that is enough for a
// result with the other five fields empty. With a neutral name, or with no file at all, nothing is
// left to report.
TEST_F(AudioMetadataTest, UnreadableFileKeepsOnlyTheLibraryOfItsName)
{
    const QString broken = writeFile(QStringLiteral("epidemic_track_01.wav"), "not a wave file");
    EXPECT_EQ(read(broken), (AudioMetadata{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, QStringLiteral("Epidemic Sound")}));
    EXPECT_FALSE(read(writeFile(QStringLiteral("track_01.wav"), "not a wave file")));
    EXPECT_FALSE(read(homePath(QStringLiteral("missing.mp3"))));
}
