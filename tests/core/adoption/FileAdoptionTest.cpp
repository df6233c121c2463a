/*
 * Adopts files of different kinds into a temporary library and checks what each leaves behind. A
 * BatchItem goes through the adopt function for its kind, which adds a log row, an entry in the
 * source store and a line in the origins file. The tests read these back through HistoryEntries,
 * lookupFilename and the raw file instead of trusting the returned bool alone. The other tests
 * cover a missing photo, a log that cannot be written and a file adopted twice.
 */
#include "core/adoption/FileAdoption.h"

#include "AdoptionTestSupport.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/FileDigest.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

namespace {

class FileAdoptionTest : public TempHomeTest
{
protected:
    QString libraryFolder() const { return library().folder(); }
    OriginalSourceStore &store() const { return library().originalSources(); }

    // Reads the photo's tag back from disk through exiv2, so the test sees what was really
    // written. A photo without the tag gives a null string instead of throwing.
    static QString exifComment(const QString &path)
    {
        // Must come before the first use of exiv2 here, because this helper opens the image itself
        // and not through ImageMetadata.
        ImageMetadata::prepareExiv2();
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        const auto it = image->exifData().findKey(Exiv2::ExifKey("Exif.Photo.UserComment"));
        return it == image->exifData().end() ? QString() : QString::fromStdString(it->toString());
    }
};

} // namespace

TEST_F(FileAdoptionTest, EachKindLeavesOneRowAndOneEvent)
{
    QDir().mkpath(homePath(QStringLiteral("in")));
    BatchItem photo;
    photo.filename = QStringLiteral("photo.jpg");
    photo.url = homePath(QStringLiteral("in/photo.jpg"));
    photo.isImage = true;
    // The comma and the quotes would split or end a CSV cell if the row were not quoted; the
    // username check below expects them back unchanged.
    photo.iptcCreator = QStringLiteral("Ann, \"Photographer\"");
    photo.iptcCredit = QStringLiteral("Agency");
    photo.iptcCaption = QStringLiteral("Harbour");
    // The photo needs real bytes on disk, since it is hashed and tagged. The other four items
    // carry only names and details, and their adoption succeeds without a file.
    AdoptionFixtures::writeJpeg(photo.url, "Ann", "Agency", "Harbour");
    BatchItem song;
    song.filename = QStringLiteral("song.mp3");
    song.isAudioFile = true;
    song.audioArtist = QStringLiteral("Band");
    BatchItem recordingA;
    recordingA.filename = QStringLiteral("Screen Recording 2024-01-02 at 10.00.00.mov");
    BatchItem recordingB;
    recordingB.filename = QStringLiteral("Screen Recording 2024-05-06 at 11.00.00.mov");
    BatchItem getty;
    getty.filename = QStringLiteral("GettyImages-123456.mp4");
    getty.stockProvider = QStringLiteral("Getty Images");
    getty.stockAssetId = QStringLiteral("123456");
    getty.fetchedTitle = QStringLiteral("Harbour at dawn");

    ASSERT_TRUE(FileAdoption::adoptPhotoFile(library().log(), libraryFolder(), store(), photo));
    ASSERT_TRUE(FileAdoption::adoptAudioFile(library().log(), libraryFolder(), store(), song));
    ASSERT_TRUE(FileAdoption::adoptScreenRecording(library().log(), libraryFolder(), store(), recordingA));
    ASSERT_TRUE(FileAdoption::adoptScreenRecording(library().log(), libraryFolder(), store(), recordingB));
    ASSERT_TRUE(FileAdoption::adoptStockFile(library().log(), libraryFolder(), store(), getty));

    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    // Loaded entries run from newest to oldest, so the photo, adopted first, is last, and the
    // stock file, adopted last, is first. The recordings sit at 1 and 2.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries.last().filename, QStringLiteral("photo.jpg"));
    EXPECT_EQ(entries.last().username, QStringLiteral("Ann, \"Photographer\""));
    // A photo has no id of its own, so its row uses the first eight characters of its checksum.
    // The id must therefore come from the same checksum as the row, the one taken after tagging.
    EXPECT_EQ(entries.last().videoId, entries.last().sha256.left(8));
    // The tag rewrote the photo after its checksum was taken: the row names the file as it is.
    EXPECT_EQ(entries.last().sha256, FileDigest::sha256Hex(photo.url));
    EXPECT_EQ(entries[1].videoId, entries[2].videoId); // both recordings, one key each
    EXPECT_TRUE(entries.first().url.endsWith(QStringLiteral("/detail/123456")));
    for (const BatchItem *item : {&photo, &song, &recordingA, &recordingB, &getty})
        EXPECT_TRUE(store().lookupFilename(item->filename).has_value()) << item->filename.toStdString();
    // The store and the log must agree on the address, which is built from the provider and asset
    // id.
    EXPECT_EQ(store().lookupFilename(getty.filename)->obtainedURL, entries.first().url);
    // exiv2 shows the comment with its character-set prefix.
    EXPECT_TRUE(exifComment(photo.url).endsWith(QStringLiteral("crvt-src:crvt-adopted"))) << exifComment(photo.url).toStdString();

    QFile origins(library().dataFolder() + QStringLiteral("/Corvantis_origins.json"));
    ASSERT_TRUE(origins.open(QIODevice::ReadOnly));
    // Each adoption appends one line, so five newlines mean five events.
    EXPECT_EQ(origins.readAll().count('\n'), 5);
}

TEST_F(FileAdoptionTest, AMissingPhotoWritesNothingAndFails)
{
    BatchItem photo;
    photo.filename = QStringLiteral("gone.jpg");
    photo.url = homePath(QStringLiteral("in/gone.jpg"));
    photo.isImage = true;
    EXPECT_FALSE(FileAdoption::adoptPhotoFile(library().log(), libraryFolder(), store(), photo));
    // The failure must come before anything is written: not even an empty log may appear, and the
    // store must not know the name.
    EXPECT_FALSE(QFile::exists(library().logPath()));
    EXPECT_FALSE(store().lookupFilename(QStringLiteral("gone.jpg")).has_value());
}

TEST_F(FileAdoptionTest, AnUnwritableLogFailsTheItem)
{
    // A folder where the log file belongs.
    QDir().mkpath(library().logPath());
    BatchItem song;
    song.filename = QStringLiteral("song.mp3");
    song.isAudioFile = true;
    // Opening a folder as a file for writing fails, whatever rights the user running the test has,
    // so this case needs no permission changes.
    EXPECT_FALSE(FileAdoption::adoptAudioFile(library().log(), libraryFolder(), store(), song));
}

TEST_F(FileAdoptionTest, AFileAlreadyLoggedUnderItsKeyCountsAsAdopted)
{
    BatchItem song;
    song.filename = QStringLiteral("song.mp3");
    song.isAudioFile = true;
    EXPECT_TRUE(FileAdoption::adoptAudioFile(library().log(), libraryFolder(), store(), song));
    // The second call succeeds without adding a row, so repeating an adoption does no harm.
    // Callers cannot tell from the result whether a row was added.
    EXPECT_TRUE(FileAdoption::adoptAudioFile(library().log(), libraryFolder(), store(), song));
    EXPECT_EQ(HistoryEntries::loadEntriesFrom(library().logPath()).size(), 1);
}
