// Provenance tags in media and image files, the launch back-fill and the music-tag writer against
// the real media processor, on clips and pictures that the media processor itself generates.
#include "WaitFor.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/media/ImageMetadata.h"
#include "core/media/MetadataTagger.h"
#include "core/media/MusicTagWriter.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include "MediaToolTest.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using MetadataTagger::EmbeddedSourceURL;

// Fixture for tagging tests on generated files. The clip makers write into the temporary home, and
// the small readers look at results through ffprobe and ffmpeg rather than through the tagger
// alone, so a mistake shared by its writer and its reader still shows.
class ProvenanceTagE2ETest : public MediaToolTest
{
protected:
    // The system root is static state of BinaryManager, and two tests point it at a folder without
    // tools. It is put back here, since the next test would otherwise find no media processor.
    void TearDown() override
    {
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    // Two seconds of video with two audio tracks, in the container the name asks for.
    QString twoAudioClip(const QString &path, const QStringList &extra = {})
    {
        // Left to itself, ffmpeg keeps one stream of each type, so the three explicit maps are
        // what bring the second tone into the file. No codec is named: ffmpeg takes the
        // container's defaults.
        return generate(path, lavfi(QStringLiteral("testsrc=size=160x120:rate=25:duration=2"))
                                  + lavfi(QStringLiteral("sine=frequency=440:duration=2"))
                                  + lavfi(QStringLiteral("sine=frequency=880:duration=2"))
                                  + QStringList{QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-map"), QStringLiteral("2")} + extra);
    }

    // One video and one audio stream. The extra arguments come last, as options of the output
    // file, which is how a test gives a clip a comment before the tagger ever sees it.
    QString h264Clip(const QString &path, const QStringList &extra = {})
    {
        return generate(path, lavfi(QStringLiteral("testsrc=size=160x120:rate=25:duration=2"))
                                  + lavfi(QStringLiteral("sine=frequency=440:duration=2"))
                                  + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"), QStringLiteral("aac")} + extra);
    }

    // Counts streams of every type: 3 for twoAudioClip, 2 for h264Clip. A probe without a stream
    // list counts as 0.
    qsizetype streamCount(const QString &path) { return probe(path)[QStringLiteral("streams")].toArray().size(); }

    // Matroska names its tags in capitals.
    QString comment(const QString &path)
    {
        const QJsonObject tags = formatTags(path);
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            // "COMMENT" from the MKV and "comment" from the MP4 both match, so one check serves
            // both containers. A file without the tag gives an empty string.
            if (it.key().compare(QLatin1String("comment"), Qt::CaseInsensitive) == 0)
                return it.value().toString();
        }
        return {};
    }

    // Decodes the file and returns one checksum line per frame. Equal output before and after
    // tagging means equal decoded pixels, whatever changed in the metadata around them.
    QByteArray framemd5(const QString &path)
    {
        QProcess process;
        process.start(ffmpeg, {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-")});
        EXPECT_TRUE(process.waitForFinished(30000));
        return process.readAllStandardOutput();
    }

    // Runs the back-fill on a thread of its own and waits for it for up to two minutes. A number
    // is the count of clips tagged; an empty result means that the back-fill did not do its work,
    // as without a media processor or after an earlier complete run.
    std::optional<int> backFill()
    {
        std::optional<int> result;
        // The library reference is bound here, on the test's thread, so the worker uses it without
        // calling the fixture. The result is written through a reference to the local above, which
        // is read only after the wait.
        EXPECT_TRUE(runOnOwnThread([&result, &library = library()] { result = MetadataTagger::tagIfNeeded(library); }, 120000));
        return result;
    }

    // Hidden files are listed too, so a leftover whose name starts with a dot is also found.
    QStringList filesMatching(const QString &folder, const QString &pattern) const
    {
        return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden);
    }
};

// A file's content together with its modification time. Comparing both catches a rewrite that
// happens to produce the same bytes.
struct Stamp
{
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const Stamp &) const = default;
};

Stamp stamp(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return {file.readAll(), QFileInfo(path).lastModified()};
}

} // namespace

TEST_F(ProvenanceTagE2ETest, ClipsAreTaggedWithEveryStreamAndReadBack)
{
    // The address holds =, ; and #, which have a meaning of their own in ffmpeg's metadata text
    // format, so a writer that cuts or escapes it wrongly fails the comparison. The MKV's name
    // adds spaces, brackets and an upper-case extension.
    const QString address = QStringLiteral("https://video.example/watch?v=1&a=b=c?b=1;c=2#frag");
    const QString clips[] = {twoAudioClip(homePath(QStringLiteral("lib/two audio [abcdefghijk].MKV"))),
                             h264Clip(homePath(QStringLiteral("lib/h264.mp4")))};
    for (const QString &clip : clips) {
        const qsizetype streams = streamCount(clip);
        // Stops here if the clip was not made as planned; otherwise the later comparison could
        // pass with 0 streams on both sides.
        ASSERT_GE(streams, 2) << clip.toStdString();
        EXPECT_TRUE(await(MetadataTagger::tagFile(clip, address))) << clip.toStdString();
        EXPECT_EQ(await(MetadataTagger::readEmbeddedSourceURL(clip)), (EmbeddedSourceURL{address, true}));
        // The MKV must still have 3 streams. A remux with ffmpeg's default selection would drop
        // its second audio track.
        EXPECT_EQ(streamCount(clip), streams) << clip.toStdString();
        EXPECT_EQ(comment(clip), QStringLiteral("crvt-src:") + address) << clip.toStdString();
        EXPECT_TRUE(filesMatching(homePath(QStringLiteral("lib")), QStringLiteral("*crvt_retag*")).isEmpty());

        // Tagged once: a second tag, even naming another address, leaves the file alone.
        const Stamp before = stamp(clip);
        // The call reports success although it writes nothing: having a source tag is what counts,
        // not whose address it holds.
        EXPECT_TRUE(await(MetadataTagger::tagFile(clip, QStringLiteral("https://other.example/"))));
        EXPECT_TRUE(stamp(clip) == before) << clip.toStdString();
    }
}

TEST_F(ProvenanceTagE2ETest, AFileTaggedElsewhereKeepsItsAddress)
{
    // The comment is put in by ffmpeg while encoding, so tagFile has to recognise it from the file
    // itself and not from anything it remembers.
    const QString clip = h264Clip(homePath(QStringLiteral("lib/tagged.mp4")),
                                  {QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:https://first.example/")});
    const Stamp before = stamp(clip);
    EXPECT_TRUE(await(MetadataTagger::tagFile(clip, QStringLiteral("https://second.example/"))));
    EXPECT_TRUE(stamp(clip) == before);
    EXPECT_EQ(await(MetadataTagger::readEmbeddedSourceURL(clip)),
              (EmbeddedSourceURL{QStringLiteral("https://first.example/"), true}));
}

TEST_F(ProvenanceTagE2ETest, AnEmptyAddressOrAMissingProcessorTagsNothing)
{
    const QString clip = h264Clip(homePath(QStringLiteral("lib/plain.mp4")));
    const Stamp before = stamp(clip);
    // Run while the media processor can still be found, so that the empty address alone accounts
    // for the refusal.
    EXPECT_FALSE(await(MetadataTagger::tagFile(clip, QString())));
    // The test never creates this folder, so from here on no tool is found there. Reading then
    // gives no value at all, just as writing gives false.
    BinaryManager::setSystemRoot(homePath(QStringLiteral("no-system")));
    EXPECT_FALSE(await(MetadataTagger::tagFile(clip, QStringLiteral("https://a.example/"))));
    EXPECT_EQ(await(MetadataTagger::readEmbeddedSourceURL(clip)), std::nullopt);
    EXPECT_TRUE(stamp(clip) == before);
}

TEST_F(ProvenanceTagE2ETest, ImageTagsLeaveThePixelsAlone)
{
    const QStringList frame = lavfi(QStringLiteral("testsrc=size=64x48:rate=1")) + QStringList{QStringLiteral("-frames:v"), QStringLiteral("1")};
    const QString address = QStringLiteral("https://photos.example/p/1");
    for (const char *ext : {"jpg", "png", "tiff", "webp"}) {
        const QString image = generate(homePath(QStringLiteral("img/picture.") + QLatin1String(ext)), frame);
        // Taken before the first tag. For a lossy format such as JPEG, decoding and encoding again
        // would change these checksums, so the later match shows that the image data was carried
        // over.
        const QByteArray pixels = framemd5(image);
        ASSERT_FALSE(pixels.isEmpty()) << ext;
        // Two writes in a row: the second must replace the first, as the read below expects the
        // address alone. Clips behave differently and keep their first tag.
        EXPECT_TRUE(ImageMetadata::writeCrvtTag(image, QStringLiteral("crvt-adopted"))) << ext;
        EXPECT_TRUE(ImageMetadata::writeCrvtTag(image, address)) << ext;
        EXPECT_EQ(ImageMetadata::hasCrvtTag(image), address) << ext;
        EXPECT_EQ(framemd5(image), pixels) << ext;
    }
    const QString gif = generate(homePath(QStringLiteral("img/picture.gif")), frame);
    const QByteArray bytes = stamp(gif).bytes;
    // GIF is the refused format here: the call returns false and the bytes stay the same.
    EXPECT_FALSE(ImageMetadata::writeCrvtTag(gif, address));
    EXPECT_EQ(stamp(gif).bytes, bytes);
    EXPECT_TRUE(filesMatching(homePath(QStringLiteral("img")), QStringLiteral("*crvt_retag*")).isEmpty());
}

// Five logged clips, of which two get tagged: the MP4 and the MKV with 11-character ids. The MOV,
// the clip with the 8-character id and the one that already has a source must keep both bytes and
// time.
TEST_F(ProvenanceTagE2ETest, TheBackFillTagsLoggedClipsOnce)
{
    const QString folder = library().folder();
    const QString other = QStringLiteral("https://other.example/");
    const QString mp4 = h264Clip(folder + QStringLiteral("/first [aaaaaaaaaaa].mp4"));
    const QString mkv = twoAudioClip(folder + QStringLiteral("/second [bbbbbbbbbbb].MKV"));
    const QString mov = h264Clip(folder + QStringLiteral("/third [ccccccccccc].mov"));
    const QString shortId = h264Clip(folder + QStringLiteral("/fourth [dddddddd].mp4"));
    const QString tagged = h264Clip(folder + QStringLiteral("/fifth [eeeeeeeeeee].mp4"),
                                    {QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:") + other});
    QByteArray log = QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + "\n";
    // Nothing in a row names its clip except the id, which the clip's file name holds in square
    // brackets. The row's address ends in the same id, so the address read back later shows which
    // row was used for which clip.
    for (const char *id : {"aaaaaaaaaaa", "bbbbbbbbbbb", "ccccccccccc", "dddddddd", "eeeeeeeeeee"})
        log += QByteArray("2024-01-01 10:00,u,\"D\",\"T\",\"https://v.example/") + id + "\",," + id + ",\"f\",\"\",\n";
    writeFile(library().logPath(), log);
    const Stamp untouched[] = {stamp(mov), stamp(shortId), stamp(tagged)};

    QSignalSpy signal(&AppBus::shared(), &AppBus::metadataTaggingComplete);
    BinaryManager::setSystemRoot(homePath(QStringLiteral("no-system")));
    // Without a media processor the run gives no count and leaves the completion flag unset; with
    // the flag set, the run below would have nothing to do.
    EXPECT_EQ(backFill(), std::nullopt);
    EXPECT_FALSE(settings().metadataTaggingComplete());

    BinaryManager::setSystemRoot({});
    EXPECT_EQ(backFill(), 2);
    EXPECT_TRUE(settings().metadataTaggingComplete());
    // The notice may arrive only after the back-fill has returned, so the event loop runs until it
    // is there. Its first argument repeats the count, 2.
    EXPECT_TRUE(QTest::qWaitFor([&] { return signal.size() == 1; }, kEventLimitMs));
    EXPECT_EQ(signal.value(0).value(0).toInt(), 2);
    EXPECT_EQ(await(MetadataTagger::readEmbeddedSourceURL(mp4)),
              (EmbeddedSourceURL{QStringLiteral("https://v.example/aaaaaaaaaaa"), true}));
    EXPECT_EQ(await(MetadataTagger::readEmbeddedSourceURL(mkv)),
              (EmbeddedSourceURL{QStringLiteral("https://v.example/bbbbbbbbbbb"), true}));
    EXPECT_EQ(streamCount(mkv), 3);
    EXPECT_TRUE(stamp(mov) == untouched[0]);
    EXPECT_TRUE(stamp(shortId) == untouched[1]);
    EXPECT_TRUE(stamp(tagged) == untouched[2]);

    // The flag set by the complete run makes this one end without a count, and the signal count
    // below stays at 1.
    EXPECT_EQ(backFill(), std::nullopt);
    deliverPending(); // what the ended back-fill posted has arrived
    EXPECT_EQ(signal.size(), 1);
}

TEST_F(ProvenanceTagE2ETest, MusicTagsReachMp3AndM4aWithEveryStream)
{
    // The title contains quotes and an equals sign, so it comes back whole only if the writer
    // passes it on without reading them as syntax.
    const MusicTagInfo tags{QStringLiteral("Song \"One\" = 1"), QStringLiteral("The Band"), QStringLiteral("LP"),
                            QStringLiteral("1999")};
    const QString files[] = {
        generate(homePath(QStringLiteral("music/song.mp3")),
                 lavfi(QStringLiteral("sine=frequency=440:duration=2")) + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}),
        generate(homePath(QStringLiteral("music/song.m4a")),
                 lavfi(QStringLiteral("sine=frequency=440:duration=2")) + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")}),
    };
    for (const QString &file : files) {
        const qsizetype streams = streamCount(file);
        // The same call serves both containers, and the names checked below are the ones ffprobe
        // reports for each, with the year appearing as "date".
        EXPECT_TRUE(await(writeID3Tags(library().log(), tags, file))) << file.toStdString();
        const QJsonObject written = formatTags(file);
        EXPECT_EQ(written[QStringLiteral("title")].toString(), tags.title) << file.toStdString();
        EXPECT_EQ(written[QStringLiteral("artist")].toString(), tags.artist) << file.toStdString();
        EXPECT_EQ(written[QStringLiteral("album")].toString(), tags.album) << file.toStdString();
        EXPECT_EQ(written[QStringLiteral("date")].toString(), tags.year) << file.toStdString();
        EXPECT_EQ(streamCount(file), streams) << file.toStdString();
    }
    // The pattern matches names that start with a dot, so a hidden working file left beside the
    // songs would fail the test.
    EXPECT_TRUE(filesMatching(homePath(QStringLiteral("music")), QStringLiteral(".*")).isEmpty());
}
