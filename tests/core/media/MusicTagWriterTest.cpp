/*
 * Checks how ffmpeg is told to write music tags, and what becomes of the song and its log rows
 * afterwards. The argument tests compare plain lists and names without running anything. The
 * fixture tests go through writeID3Tags, wait for its future with the event loop running and then
 * read the outcome; the last one plants a shell script as ffmpeg, so that a write succeeds with
 * known bytes.
 */
#include "WaitFor.h"
#include "../download/QStringPrinter.h"
#include "core/media/MusicTagWriter.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/FileDigest.h"

#include "TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

TEST(MusicTagWriterArguments, EachNonEmptyFieldIsOneArgumentInAFixedOrder)
{
    // Head and tail are the same for every case; only the metadata pairs between them vary. They
    // must stand there because ffmpeg applies options to the file named next, here the output.
    const QStringList head{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"), QStringLiteral("/m/song.mp3"),
                           QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy")};
    const QStringList tail{QStringLiteral("-y"), QStringLiteral("/m/.song.mp3.tags-1.mp3")};
    struct Case
    {
        const char *name;
        MusicTagInfo tags;
        QStringList metadata;
    };
    // The fields are given as title, artist, album and year, and the year is written as "date". An
    // empty field yields no pair at all: "Song", "", "Album", "1999" gives three pairs, not four.
    // Passing "artist=" instead would make ffmpeg delete an artist the song already has.
    const Case cases[] = {
        {"artist left out", {QStringLiteral("Song"), QStringLiteral(""), QStringLiteral("Album"), QStringLiteral("1999")},
         {QStringLiteral("-metadata"), QStringLiteral("title=Song"), QStringLiteral("-metadata"), QStringLiteral("album=Album"), QStringLiteral("-metadata"), QStringLiteral("date=1999")}},
        {"all four", {QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("2001")},
         {QStringLiteral("-metadata"), QStringLiteral("title=T"), QStringLiteral("-metadata"), QStringLiteral("artist=A"), QStringLiteral("-metadata"), QStringLiteral("album=B"), QStringLiteral("-metadata"), QStringLiteral("date=2001")}},
        {"none: a plain copy", {}, {}},
        {"blanks, quotes and equals signs unchanged", {QStringLiteral("It's \"Here\" = Now"), QStringLiteral("Band  Name"), QStringLiteral(""), QStringLiteral("")},
         {QStringLiteral("-metadata"), QStringLiteral("title=It's \"Here\" = Now"), QStringLiteral("-metadata"), QStringLiteral("artist=Band  Name")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MusicTagWriter::arguments(c.tags, QStringLiteral("/m/song.mp3"), QStringLiteral("/m/.song.mp3.tags-1.mp3")), head + c.metadata + tail)
            << c.name;
}

TEST(MusicTagWriterArguments, TheTemporaryFileIsHiddenBesideTheOriginal)
{
    const QFileInfo temporary(MusicTagWriter::temporaryPathFor(QStringLiteral("/m/my song.m4a")));
    EXPECT_EQ(temporary.absolutePath(), QStringLiteral("/m"));
    // Only the start of the name is checked; what follows "tags-" is left open. The suffix has to
    // stay that of the original, since ffmpeg chooses the container by it.
    EXPECT_TRUE(temporary.fileName().startsWith(QStringLiteral(".my song.m4a.tags-")));
    EXPECT_EQ(temporary.suffix(), QStringLiteral("m4a"));
}

// Adds nothing to the base fixture except a suite name for these tests.
class MusicTagWriterTest : public TempHomeTest
{
};

TEST_F(MusicTagWriterTest, AMissingFileGivesFalse)
{
    // All four tags are filled in, so the false result cannot be put down to there being nothing
    // to write. The failure arrives as the future's value.
    QFuture<bool> written = writeID3Tags(library().log(), {QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("2000")}, homePath(QStringLiteral("missing.mp3")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return written.isFinished(); }, kEventLimitMs));
    EXPECT_FALSE(written.result());
}

// Tags written into a logged song change its bytes: its row, in both logs, takes the new checksum.
TEST_F(MusicTagWriterTest, ALoggedSongTakesItsNewChecksumInBothLogs)
{
    BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
    // The script writes "tagged" to its last argument, the temporary file, and exits with 0, which
    // stands for a successful run.
    const QString ffmpeg = writeFile(QStringLiteral("sysroot/usr/bin/ffmpeg"),
                                     "#!/bin/sh\neval \"out=\\${$#}\"\necho tagged > \"$out\"\n");
    QFile::setPermissions(ffmpeg, QFile::permissions(ffmpeg) | QFileDevice::ExeOwner);
    const QString song = writeFile(library().folder() + QStringLiteral("/song.mp3"), "original");
    const QByteArray header = QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + "\n";
    const QByteArray rowStart = "2024-01-01 10:00,u,\"D\",\"T\",\"https://a.example/\",,song1,\"song.mp3\",\"\",";
    // The row starts out with the true digest of "original", so it is correct before the tags are
    // written and stale once the bytes change.
    const QByteArray log = header + rowStart + FileDigest::sha256Hex(song).toUtf8() + "\n";
    writeFile(library().logPath(), log);
    writeFile(CSVLogger::masterLogPath(), log);

    QFuture<bool> written = writeID3Tags(library().log(), {QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("2000")}, song);
    EXPECT_TRUE(QTest::qWaitFor([&] { return written.isFinished(); }, kEventLimitMs));
    // Both checks must stop the test on failure. With the song unchanged, the digest below would
    // equal the old one and the logs would match without having been updated.
    ASSERT_TRUE(written.result());
    ASSERT_EQ(readFile(song), QByteArray("tagged\n"));
    const QByteArray expected = header + rowStart + FileDigest::sha256Hex(song).toUtf8() + "\n";
    EXPECT_EQ(readFile(library().logPath()), expected);
    EXPECT_EQ(readFile(CSVLogger::masterLogPath()), expected);
    BinaryManager::setSystemRoot({});
}
