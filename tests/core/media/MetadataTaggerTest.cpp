/*
 * Exercises writing a source address into media files, reading it back, and the back-fill that
 * tags files already in the log. Shell scripts planted as ffmpeg in a system root below the test's
 * home play the media processor, so a run can succeed, fail or hang on demand. The checks look
 * mainly at what is on disk afterwards: a failed run must leave the original bytes and no retag
 * copy. The back-fill tests also look at the completion setting and at the rows of both logs.
 */
#include "../download/QStringPrinter.h"
#include "core/base/Defaults.h"
#include "core/media/ImageMetadata.h"
#include "core/media/MetadataTagger.h"
#include "core/media/MetadataTaggerDetail.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/FileDigest.h"

#include "TempHome.h"
#include "TestImages.h"
#include "WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class MetadataTaggerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, because the system root set here
        // lies inside its home.
        TempHomeTest::SetUp();
        // No media processor until a test plants one.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
    }

    void TearDown() override
    {
        // The root is not a member of the fixture and would outlive it, leaving the next user of
        // the locator with a path into this test's home.
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    // A stand-in media processor where the locator looks for the system's.
    QString plantFFmpeg(const QByteArray &body)
    {
        // Several bodies begin with eval "out=\${$#}". $# is the number of arguments, so for the
        // 13 that writeArguments() builds it turns into out=${13}: the last argument, which is the
        // path of the copy to write.
        const QString path = writeFile(QStringLiteral("sysroot/usr/bin/ffmpeg"), "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    template <typename T>
    static T await(QFuture<T> future)
    {
        // Waiting through qWaitFor keeps the event loop running, so work that is posted back to
        // this thread can still finish the future. result() alone would block the loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, kEventLimitMs));
        return future.result();
    }

    QStringList leftovers(const QString &folder) const
    {
        // Matches the names retagPath() builds, such as "clip.mkv.crvt_retag.mkv". The Hidden flag
        // is needed for a copy of a file whose name starts with a dot, which entryList() would
        // otherwise leave out.
        return QDir(folder).entryList({QStringLiteral("*.crvt_retag.*")}, QDir::Files | QDir::Hidden);
    }
};

} // namespace

TEST_F(MetadataTaggerTest, WithoutAMediaProcessorMediaFilesAreNeitherTaggedNorRead)
{
    // The contents are no real video; getting the same bytes back shows that the refused call
    // wrote nothing.
    const QString clip = writeFile(QStringLiteral("lib/clip.mp4"), "not looked at");
    EXPECT_FALSE(await(MetadataTagger::tagFile(clip, QStringLiteral("https://a.example/"))));
    EXPECT_EQ(await(MetadataTagger::readEmbeddedSourceURL(clip)), std::nullopt);
    EXPECT_EQ(readFile(clip), QByteArray("not looked at"));
}

TEST_F(MetadataTaggerTest, AnAddressEmptyOnceCleanedIsNotWritten)
{
    // A processor that would succeed: the refusal must come before it.
    plantFFmpeg("eval \"out=\\${$#}\"\necho tagged > \"$out\"\n");
    const QString clip = writeFile(QStringLiteral("lib/clip.mkv"), "original");
    const QString photo = writeFile(QStringLiteral("lib/photo.jpg"), TestImages::jpeg());
    // The second value is not empty as passed: a zero-width space, a newline and a tab, all of
    // which cleaning removes. Both values must be refused for a file that goes through the
    // processor and for an image, which does not.
    for (const QString &empty : {QString(), QStringLiteral("\u200B\n\t")}) {
        EXPECT_FALSE(await(MetadataTagger::tagFile(clip, empty)));
        EXPECT_FALSE(await(MetadataTagger::tagFile(photo, empty)));
    }
    EXPECT_EQ(readFile(clip), QByteArray("original"));
    EXPECT_EQ(readFile(photo), TestImages::jpeg());
}

TEST_F(MetadataTaggerTest, ImagesAreTaggedOnceAndReadWithoutAMediaProcessor)
{
    const QString photo = writeFile(QStringLiteral("lib/Photo.JPG"), TestImages::jpeg());
    // The address ends in a control character that cleaning strips, so the value read back below
    // is ".../p" without it. The capital extension must still be recognised as an image.
    EXPECT_TRUE(await(MetadataTagger::tagFile(photo, QStringLiteral("https://a.example/p\x01"))));
    // Kept so that the second call can be compared byte for byte: it reports success because a tag
    // is present, not because it wrote one.
    const QByteArray tagged = readFile(photo);
    // Already tagged: true, and the first address stays.
    EXPECT_TRUE(await(MetadataTagger::tagFile(photo, QStringLiteral("https://b.example/"))));
    EXPECT_EQ(readFile(photo), tagged);
    EXPECT_EQ(await(MetadataTagger::readEmbeddedSourceURL(photo)),
              (MetadataTagger::EmbeddedSourceURL{QStringLiteral("https://a.example/p"), true}));
}

TEST_F(MetadataTaggerTest, AStoppedRunIsNoTagAndAFailedWrite)
{
    // Prints a tag, then hangs: a dump cut short says nothing, whatever it printed.
    const QString ffmpeg = plantFFmpeg("echo comment=crvt-src:https://a.example/\nexec sleep 30\n");
    const QString clip = writeFile(QStringLiteral("lib/clip.mp4"), "original");
    // The limit of 300 ms is far below the script's 30 seconds, so the limit is what ends both
    // runs. exec puts sleep in place of the shell, so stopping the process stops the sleep too and
    // leaves no child behind.
    EXPECT_FALSE(MetadataTagger::detail::hasCrvtTag(clip, ffmpeg, 300ms));
    EXPECT_FALSE(MetadataTagger::detail::writeTag(clip, QStringLiteral("https://a.example/"), QStringLiteral("mp4"),
                                                  ffmpeg, 300ms));
    EXPECT_EQ(readFile(clip), QByteArray("original"));
    EXPECT_TRUE(leftovers(homePath(QStringLiteral("lib"))).isEmpty());
}

TEST_F(MetadataTaggerTest, AFailedOrEmptyWriteLeavesTheFileAndNoCopy)
{
    struct Case
    {
        const char *name;
        QByteArray body;
    };
    // A write counts only if the run exits with 0 and leaves a non-empty copy. Each row breaks one
    // part of that: a bad exit code despite output, no output file at all, and an output file of
    // zero bytes.
    const Case cases[] = {
        {"exit 1 after writing", "eval \"out=\\${$#}\"\necho half > \"$out\"\nexit 1\n"},
        {"success without output", "exit 0\n"},
        {"empty output", "eval \"out=\\${$#}\"\n: > \"$out\"\n"},
    };
    const QString clip = writeFile(QStringLiteral("lib/clip.MKV"), "original");
    for (const Case &c : cases) {
        const QString ffmpeg = plantFFmpeg(c.body);
        // The extension is passed in lower case although the file is named clip.MKV; it names the
        // copy and does not have to match the original's spelling.
        EXPECT_FALSE(MetadataTagger::detail::writeTag(clip, QStringLiteral("https://a.example/"), QStringLiteral("mkv"),
                                                      ffmpeg)) << c.name;
        EXPECT_EQ(readFile(clip), QByteArray("original")) << c.name;
        EXPECT_TRUE(leftovers(homePath(QStringLiteral("lib"))).isEmpty()) << c.name;
    }
}

TEST_F(MetadataTaggerTest, ALinkKeepsBeingALinkAndALockedFileIsLeftAsItIs)
{
    plantFFmpeg("eval \"out=\\${$#}\"\necho tagged > \"$out\"\n");
    const QString address = QStringLiteral("https://a.example/p");
    // The two kinds take different routes, the clip through the planted processor and the photo
    // through ImageMetadata, so each brings its own way to tell that the tag has arrived.
    const struct
    {
        const char *name;
        QByteArray contents;
        std::function<bool(const QString &)> carriesTag;
    } kinds[] = {
        {"clip.mkv", "original", [](const QString &path) { return readFile(path) == "tagged\n"; }},
        {"photo.jpg", TestImages::jpeg(),
         [&address](const QString &path) { return ImageMetadata::hasCrvtTag(path) == address; }},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromUtf8(kind.name);
        const QString real = writeFile(QStringLiteral("real/") + name, kind.contents);
        const QString link = homePath(QStringLiteral("lib/") + name);
        QDir().mkpath(homePath(QStringLiteral("lib")));
        ASSERT_TRUE(QFile::link(real, link));
        // The call gets the link, not the target. Moving a finished copy onto the link's own path
        // would leave a regular file in lib/ and an untagged original in real/, which the next
        // three checks rule out.
        EXPECT_TRUE(await(MetadataTagger::tagFile(link, address)));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        EXPECT_TRUE(kind.carriesTag(real));
        // Both folders are searched, since a copy could have been made beside the link or beside
        // its target.
        EXPECT_TRUE(leftovers(homePath(QStringLiteral("lib"))).isEmpty());
        EXPECT_TRUE(leftovers(homePath(QStringLiteral("real"))).isEmpty());

        const QString locked = writeFile(QStringLiteral("locked/") + name, kind.contents);
        // Replacing a file by renaming another over it needs write permission on the folder, not
        // on the file, so a read-only file is not protected by the rename itself. The refusal has
        // to come from looking at the file's own permissions.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        EXPECT_FALSE(await(MetadataTagger::tagFile(locked, address)));
        EXPECT_EQ(readFile(locked), kind.contents);
        // The write permission must not have been switched on along the way and left there.
        EXPECT_FALSE(QFile::permissions(locked).testFlag(QFileDevice::WriteOwner));
    }
}

TEST(MetadataTaggerArguments, EveryStreamIsCopiedWithTheComment)
{
    // The address holds a semicolon, an equals sign, quotes, a blank and a hash. It is expected
    // unescaped and as part of a single argument, since no shell splits or interprets the list.
    const QString address = QStringLiteral("https://a.example/w?v=1;x=\"2\" #f");
    EXPECT_EQ(MetadataTagger::detail::writeArguments(QStringLiteral("/l/c.MKV"), address,
                                                     QStringLiteral("/l/c.MKV.crvt_retag.mkv")),
              QStringList({QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), QStringLiteral("/l/c.MKV"), QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata"),
                           QStringLiteral("comment=crvt-src:") + address, QStringLiteral("-y"), QStringLiteral("/l/c.MKV.crvt_retag.mkv")}));
    // The whole original name is kept and the extension appended again, because ffmpeg picks the
    // output format from the end of the name.
    EXPECT_EQ(MetadataTagger::detail::retagPath(QStringLiteral("/l/c.MKV"), QStringLiteral("mkv")),
              QStringLiteral("/l/c.MKV.crvt_retag.mkv"));
}

TEST_F(MetadataTaggerTest, TheHistoryMapsEachVideoIdToItsLastRow)
{
    const QString log = writeFile(
        QStringLiteral("log.csv"),
        QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + "\n"
            "2024-01-01 10:00,u,\"D\",\"T\",\"https://first.example/\",,abcdefghijk,\"a [abcdefghijk].mp4\",\"\",\n"
            "\n"
            "2024-01-02 10:00,u,\"D\",\"T\",\"https://second.example/\",,abcdefghijk,\"a [abcdefghijk].mp4\",\"\",\n"
            // An older version left a comma in the handle unquoted.
            "2024-01-03 10:00,han,dle,\"D\",\"T\",\"https://legacy.example/\",,legacyid012,\"b.mp4\",\"\",\n"
            "2024-01-04 10:00,u,\"D\",\"T\",\"https://noid.example/\",,,\"c.mp4\",\"\",\n");
    // Four rows give two entries. The two abcdefghijk rows collapse into the later one, the blank
    // line is skipped and the row without an id adds nothing. The comma in "han,dle" shifts every
    // later column of its row by one, yet id and address must still be found.
    const auto history = MetadataTagger::detail::loadHistory(log);
    EXPECT_EQ(history.size(), 2);
    EXPECT_EQ(history.value(QStringLiteral("abcdefghijk")), QStringLiteral("https://second.example/"));
    EXPECT_EQ(history.value(QStringLiteral("legacyid012")), QStringLiteral("https://legacy.example/"));
    EXPECT_TRUE(MetadataTagger::detail::loadHistory(homePath(QStringLiteral("missing.csv"))).isEmpty());
}

TEST_F(MetadataTaggerTest, TheBackFillWaitsForAMediaProcessorAndRunsOnce)
{
    writeFile(library().logPath(), QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + "\n"
              "2024-01-01 10:00,u,\"D\",\"T\",\"https://a.example/\",,abcdefghijk,\"a [abcdefghijk].mp4\",\"\",\n");
    const QString clip = writeFile(library().folder() + QStringLiteral("/a [abcdefghijk].mp4"), "original");
    // Runs the back-fill on a thread of its own. nullopt means it did not run; a number means it
    // ran and counts the files it tagged, so 0 and nullopt must not be confused.
    const auto backFill = [this] {
        std::optional<int> result;
        EXPECT_TRUE(runOnOwnThread([&result, &library = library()] { result = MetadataTagger::tagIfNeeded(library); }, kEventLimitMs));
        return result;
    };

    EXPECT_EQ(backFill(), std::nullopt);
    // The setting must stay off here, or the back-fill would never run once a processor is
    // installed.
    EXPECT_FALSE(settings().metadataTaggingComplete());

    // A processor whose every run fails: the back-fill runs, tags nothing and is done.
    plantFFmpeg("exit 1\n");
    EXPECT_EQ(backFill(), 0);
    EXPECT_TRUE(settings().metadataTaggingComplete());
    EXPECT_EQ(readFile(clip), QByteArray("original"));
    // The processor is still in place, so this nullopt comes from the setting alone.
    EXPECT_EQ(backFill(), std::nullopt);
}

// The back-fill rewrites logged files: their rows, in both logs, then hold the checksum of the
// file as it is, and every other byte of the logs stays.
TEST_F(MetadataTaggerTest, TheBackFillRecordsTheChecksumOfEachFileItRewrote)
{
    const QByteArray header = QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + "\n";
    // This row names b.mp4, which the test does not create. Its checksum, 64 times the letter b,
    // must survive as it is.
    const QByteArray untouched = "2024-01-01 10:00,u,\"D\",\"T\",\"https://b.example/\",,bbbbbbbbbbb,\"b.mp4\",\"\"," + QByteArray(64, 'b') + "\n";
    // Holds the row up to the checksum column, so that the log before and the log expected
    // afterwards can differ in that one column only.
    const QByteArray rowStart = "2024-01-01 10:00,u,\"D\",\"T\",\"https://a.example/\",,abcdefghijk,\"a [abcdefghijk].mp4\",\"\",";
    const QByteArray log = header + rowStart + QByteArray(64, 'a') + "\n" + untouched;
    writeFile(library().logPath(), log);
    writeFile(CSVLogger::masterLogPath(), log);
    const QString clip = writeFile(library().folder() + QStringLiteral("/a [abcdefghijk].mp4"), "original");
    // Prints no tag when asked for one; writes "tagged" where it is told to write a copy.
    plantFFmpeg("eval \"out=\\${$#}\"\ncase \"$out\" in *.mp4) echo tagged > \"$out\";; esac\nexit 0\n");

    std::optional<int> result;
    ASSERT_TRUE(runOnOwnThread([&result, &library = library()] { result = MetadataTagger::tagIfNeeded(library); }, kEventLimitMs));
    // Only one of the two logged files exists, hence 1. These are assertions that stop the test
    // because the expected log is computed from the clip as it now is, which means nothing if the
    // clip was not rewritten.
    ASSERT_EQ(result, 1);
    ASSERT_EQ(readFile(clip), QByteArray("tagged\n"));

    // The digest is taken after the rewrite, so it can match only if the back-fill hashed the
    // finished file.
    const QByteArray expected = header + rowStart + FileDigest::sha256Hex(clip).toUtf8() + "\n" + untouched;
    EXPECT_EQ(readFile(library().logPath()), expected);
    EXPECT_EQ(readFile(CSVLogger::masterLogPath()), expected);
}
