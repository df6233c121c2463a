/*
 * Runs batch adoption from end to end in a temporary home: media files are made, scanned into a
 * BatchAdoptModel and adopted, and the outcome is read back from the items, the log, the source
 * records and the receipt. scannedModel() hands out a model only after its scan has finished, so a
 * test can change items or files between scan and adoption. Write failures are provoked by putting
 * a folder where a file belongs, or the reverse, which does not depend on the user's permissions.
 * Waiting goes through awaitResult(), which keeps the event loop running.
 */
#include "core/base/Defaults.h"
#include "core/adoption/AdoptableFile.h"
#include "core/adoption/BatchAdoptModel.h"
#include "core/base/Endpoints.h"
#include "core/media/MediaFolderScan.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/BinaryManager.h"

#include "AdoptionTestSupport.h"
#include "OfflineEndpoints.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Owns the library that each model is given by reference. The models are local to the test bodies,
// so they are gone before TearDown() releases it.
class BatchAdoptRunTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_library = std::make_unique<Library>(settings());
        // Comes before any model exists, so scans and adoptions already see the changed endpoints.
        pointAdoptionEndpointsNowhere();
    }
    void TearDown() override
    {
        // Released before the base cleans up, in reverse order of SetUp(), because the library's
        // folder lies inside the temporary home.
        m_library.reset();
        TempHomeTest::TearDown();
    }

    // A photo with IPTC texts, an mp3, two screen recordings of one year and a stock file.
    QStringList fiveFiles()
    {
        QDir().mkpath(homePath(QStringLiteral("in")));
        // Tests pick files by their place in this list: 0 is the photo, 1 the song, 2 and 3 the
        // recordings, 4 the stock file.
        const QStringList files{homePath(QStringLiteral("in/photo.jpg")), homePath(QStringLiteral("in/song.mp3")),
                                homePath(QStringLiteral("in/Screen Recording 2024-01-02 at 10.00.00.mov")),
                                homePath(QStringLiteral("in/Screen Recording 2024-05-06 at 11.00.00.mov")),
                                homePath(QStringLiteral("in/GettyImages-123456789.mp4"))};
        AdoptionFixtures::writeJpeg(files[0], "Ann", "Agency", "Harbour");
        AdoptionFixtures::writeMp3(files[1], {{"TPE1", "Band"}, {"TIT2", "Song"}});
        // The other three hold plain text, since their names are enough to identify them.
        // writeFile() takes a path relative to the home, so the home and its slash are cut off:
        // with a home of 6 characters, mid(7) starts at in/.
        for (int i = 2; i < files.size(); ++i)
            writeFile(files[i].mid(homePath().size() + 1), "not really a movie");
        return files;
    }

    std::unique_ptr<BatchAdoptModel> scannedModel(const QStringList &files)
    {
        auto model = std::make_unique<BatchAdoptModel>(files, *m_library);
        // Both pauses are set to zero before the scan starts, so the tests don't sit through them.
        model->setLookupPause(std::chrono::milliseconds(0));
        model->setAdoptionPause(std::chrono::milliseconds(0));
        awaitResult(model->scanFiles());
        return model;
    }

};

} // namespace

// The main path: each of the five files must end up as Adopted, with one log row each and a single
// receipt for the run.
TEST_F(BatchAdoptRunTest, AdoptsEveryKindAndLeavesAReceipt)
{
    auto model = scannedModel(fiveFiles());
    // Checked first with ASSERT, so a file the scan turned down is reported by name and status
    // instead of as a wrong count later.
    for (const BatchItem &item : model->items())
        ASSERT_TRUE(item.canAdopt()) << item.filename.toStdString() << " " << item.displayStatus().toStdString();
    awaitResult(model->adoptSelected());
    EXPECT_FALSE(model->isProcessing());
    EXPECT_EQ(model->processedCount(), 5);
    for (const BatchItem &item : model->items())
        EXPECT_EQ(item.status, BatchItem::Status::Adopted) << item.filename.toStdString();
    EXPECT_TRUE(model->receiptStatus().startsWith(QStringLiteral("adoption receipt saved: adopt_receipt_")));
    EXPECT_TRUE(model->receiptStatus().endsWith(QStringLiteral(" (5/5 adopted)"))) << model->receiptStatus().toStdString();
    EXPECT_EQ(HistoryEntries::loadEntriesFrom(library().logPath()).size(), 5);
    const QStringList receipts = QDir(m_library->dataFolder() + QStringLiteral("/adopt_receipts")).entryList(QDir::Files);
    EXPECT_EQ(receipts.size(), 1);

    // A second run takes nothing: every item is settled.
    awaitResult(model->adoptSelected());
    // Still one file: a run with nothing left to adopt writes no second receipt.
    EXPECT_EQ(QDir(m_library->dataFolder() + QStringLiteral("/adopt_receipts")).entryList(QDir::Files).size(), 1);
}

// The receipt is not a condition for adopting. When it can't be saved, the result line still
// counts 5/5 and says what is missing.
TEST_F(BatchAdoptRunTest, UnwritableReceiptsFolderStillAdopts)
{
    auto model = scannedModel(fiveFiles());
    // Put in place after the scan, as a file with the very name the receipts folder would need.
    writeFile(m_library->dataFolder().mid(homePath().size() + 1) + QStringLiteral("/adopt_receipts"), "x");
    awaitResult(model->adoptSelected());
    EXPECT_EQ(model->receiptStatus(),
              QStringLiteral("adoption complete: 5/5 adopted; the receipt couldn't be saved in the library folder"));
}

TEST_F(BatchAdoptRunTest, FilesGoneSinceTheScanFailWithTheirReasonAndLeaveNoRow)
{
    const QStringList files = fiveFiles();
    auto model = scannedModel(files);
    // Everything but the photo and the first recording disappears while the sheet is open.
    for (const int gone : {1, 3, 4})
        QFile::remove(files[gone]);
    awaitResult(model->adoptSelected());
    for (const BatchItem &item : model->items()) {
        SCOPED_TRACE(item.filename.toStdString());
        // What to expect is read from the disk for each item, so one loop covers the two files
        // left and the three removed.
        const bool gone = !QFile::exists(item.url);
        EXPECT_EQ(item.status, gone ? BatchItem::Status::Failed : BatchItem::Status::Adopted);
        EXPECT_EQ(item.displayStatus(), gone ? QStringLiteral("failed: the file is no longer there") : QStringLiteral("adopted"));
        // A source record must exist exactly for the adopted files; a failed one may leave neither
        // a record nor a row.
        EXPECT_EQ(m_library->originalSources().lookupFilename(item.filename).has_value(), !gone);
    }
    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    ASSERT_EQ(entries.size(), 2);
    for (const HistoryEntry &entry : entries)
        EXPECT_TRUE(entry.filename == QStringLiteral("photo.jpg") || entry.filename.startsWith(QStringLiteral("Screen Recording 2024-01-02")));
    // A reason shared by several files is named once, after the total of 3, and not repeated for
    // each.
    EXPECT_TRUE(model->receiptStatus().endsWith(QStringLiteral(" (2/5 adopted); 3 failed: the file is no longer there")))
        << model->receiptStatus().toStdString();
}

// A log row without its source record would be half an adoption. When the record can't be stored,
// the row must be left out too, so that a later run can do both.
TEST_F(BatchAdoptRunTest, AnItemWhoseRecordFailsLeavesNoRowAndIsAdoptedOnRetry)
{
    const QStringList files = fiveFiles();
    auto model = scannedModel(files);
    // A folder where the store's file belongs: rows could still be written, records cannot.
    QDir().mkpath(OriginalSourceStore::filePathIn(library().folder()));
    awaitResult(model->adoptSelected());
    for (const BatchItem &item : model->items())
        EXPECT_EQ(item.displayStatus(), QStringLiteral("failed: the library folder can't be written to")) << item.filename.toStdString();
    // The log itself was not blocked, so its being empty shows that the failed record held the
    // rows back.
    EXPECT_TRUE(HistoryEntries::loadEntriesFrom(library().logPath()).isEmpty());
    EXPECT_TRUE(model->receiptStatus().endsWith(QStringLiteral(" (0/5 adopted); 5 failed: the library folder can't be written to")))
        << model->receiptStatus().toStdString();

    // Once the library can be written again, a new scan offers every file and completes it.
    QDir().rmdir(OriginalSourceStore::filePathIn(library().folder()));
    // A new model scans the same files again, because the items of the first one already ended as
    // failed.
    auto retry = scannedModel(files);
    for (const BatchItem &item : retry->items())
        ASSERT_TRUE(item.canAdopt()) << item.filename.toStdString();
    awaitResult(retry->adoptSelected());
    // Five and not more: the failed run added nothing that the retry would double.
    EXPECT_EQ(HistoryEntries::loadEntriesFrom(library().logPath()).size(), 5);
    for (const BatchItem &item : retry->items()) {
        EXPECT_EQ(item.status, BatchItem::Status::Adopted) << item.filename.toStdString();
        EXPECT_TRUE(m_library->originalSources().lookupFilename(item.filename).has_value()) << item.filename.toStdString();
    }
}

// Two causes in one run: the photo is missing and the other four can't be logged. The result line
// gives a single total and joins the two reasons with a semicolon.
TEST_F(BatchAdoptRunTest, UnwritableLogFailsEveryItemAndADeletedPhotoWritesNothing)
{
    auto model = scannedModel(fiveFiles());
    QDir().mkpath(m_library->logPath()); // a folder where the log belongs
    // Deleted after the scan, so the item is still in the model and its failure is found only
    // while adopting.
    QFile::remove(homePath(QStringLiteral("in/photo.jpg")));
    awaitResult(model->adoptSelected());
    for (const BatchItem &item : model->items())
        EXPECT_EQ(item.status, BatchItem::Status::Failed) << item.filename.toStdString();
    EXPECT_TRUE(model->receiptStatus().endsWith(
        QStringLiteral(" (0/5 adopted); 5 failed: the file is no longer there; the library folder can't be written to")))
        << model->receiptStatus().toStdString();
    const QString receipts = m_library->dataFolder() + QStringLiteral("/adopt_receipts");
    // value(0) gives an empty name if no receipt was written, where indexing an empty list would
    // be out of bounds.
    const QString receipt = receipts + QStringLiteral("/") + QDir(receipts).entryList(QDir::Files).value(0);
    // The receipt's last column holds the kind's label, image, and not the sentence shown to the
    // user.
    EXPECT_TRUE(readFile(receipt).contains("\"photo.jpg\",\"failed\",\"image\",\"image\""));
}

TEST_F(BatchAdoptRunTest, AnEmptySelectionWritesNothing)
{
    auto model = scannedModel(fiveFiles());
    // The scan leaves files selected, so each row has to be cleared before adopting.
    for (int row = 0; row < model->rowCount(); ++row)
        model->updateItem(row, [](BatchItem &item) { item.selected = false; });
    awaitResult(model->adoptSelected());
    EXPECT_EQ(model->receiptStatus(), QStringLiteral(""));
    EXPECT_FALSE(QFile::exists(m_library->logPath()));
    // The folder is made only when there is a receipt to write, so neither the scan nor the empty
    // run may leave one.
    EXPECT_FALSE(QDir(m_library->dataFolder() + QStringLiteral("/adopt_receipts")).exists());
}

TEST_F(BatchAdoptRunTest, RenamingUpdatesItemsAndTheResultLine)
{
    QDir().mkpath(homePath(QStringLiteral("in")));
    const QStringList files{homePath(QStringLiteral("in/track01.mp3"))};
    AdoptionFixtures::writeMp3(files[0], {{"TPE1", "Band"}, {"TIT2", "Song"}});
    auto model = scannedModel(files);
    // The preview has to come first, as it fills the candidates that applyRenameSelections() works
    // on. The new name is artist, dash and title from the tags, with the old extension.
    model->prepareRenamePreview();
    ASSERT_EQ(model->renameCandidates().size(), 1);
    EXPECT_EQ(model->renameCandidates()[0].newName, QStringLiteral("Band - Song.mp3"));
    model->applyRenameSelections();
    EXPECT_EQ(model->receiptStatus(), QStringLiteral("renamed 1 file"));
    // The item must follow its file to the new name, or a later adoption would look for
    // track01.mp3.
    EXPECT_EQ(model->items()[0].filename, QStringLiteral("Band - Song.mp3"));
    EXPECT_TRUE(QFile::exists(homePath(QStringLiteral("in/Band - Song.mp3"))));
}

TEST_F(BatchAdoptRunTest, AVideoIdTheEngineCannotResolveFails)
{
    // No engine anywhere: the tool folder is empty and the system's is hidden.
    BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
    const QString file = writeFile(QStringLiteral("in/clip [abcdefghijk].mp4"), "not really a movie");
    auto model = scannedModel({file});
    // Sets the item to a known state whatever the scan decided, so adoption takes the video id
    // path and reaches the step that needs the engine.
    model->updateItem(0, [](BatchItem &item) {
        item.youtubeId = QStringLiteral("abcdefghijk");
        item.status = BatchItem::Status::Identified;
        item.alreadyLogged = false;
        item.selected = true;
    });
    ASSERT_TRUE(model->items()[0].canAdopt());
    awaitResult(model->adoptSelected());
    // The root is set through a static call, so it is put back before the results are checked.
    BinaryManager::setSystemRoot({});
    EXPECT_EQ(model->items()[0].status, BatchItem::Status::Failed);
    EXPECT_TRUE(model->receiptStatus().endsWith(QStringLiteral(" (0/1 adopted); 1 failed: the video's details couldn't be fetched or tagged")))
        << model->receiptStatus().toStdString();
    EXPECT_EQ(model->items()[0].displayStatus(), QStringLiteral("failed: the video's details couldn't be fetched or tagged"));
    // Without the video's details no row is written; the log file isn't even created.
    EXPECT_FALSE(QFile::exists(m_library->logPath()));
    const QString receipts = m_library->dataFolder() + QStringLiteral("/adopt_receipts");
    const QString receipt = receipts + QStringLiteral("/") + QDir(receipts).entryList(QDir::Files).value(0);
    EXPECT_TRUE(readFile(receipt).contains("\"clip [abcdefghijk].mp4\",\"failed\",\"youtube\",\"youtube\""));
}

// Three names in one folder: an ordinary one, one with a line break, and one whose bytes can't be
// decoded. Only the first may be adopted, and the other two are listed with different reasons.
TEST_F(BatchAdoptRunTest, NamesTheLogCannotKeepAreListedAndSaySo)
{
    QDir().mkpath(homePath(QStringLiteral("in")));
    const QString plain = homePath(QStringLiteral("in/voice memo.mp3"));
    const QString broken = homePath(QStringLiteral("in/voice\nnote.mp3"));
    for (const QString &path : {plain, broken})
        AdoptionFixtures::writeMp3(path, {{"TPE1", "Band"}});
    // A name whose bytes are not UTF-8, written below Qt's own name conversion.
    const QByteArray undecodable = QFile::encodeName(homePath(QStringLiteral("in/"))) + QByteArray("take\xff\xfe.mp3");
    // Opened with the C library because a QString can't carry these bytes through to the file
    // system unchanged.
    std::FILE *raw = std::fopen(undecodable.constData(), "wb");
    ASSERT_NE(raw, nullptr);
    std::fputs("not really a song", raw);
    std::fclose(raw);

    // The folder is scanned instead of listing the paths by hand, so the undecodable name arrives
    // as the program itself would see it.
    const QStringList files = MediaFolderScan::scanDirectoryForMedia(homePath(QStringLiteral("in")));
    ASSERT_EQ(files.size(), 3) << files.join(QStringLiteral(" | ")).toStdString();
    auto model = scannedModel(files);
    for (const BatchItem &item : model->items()) {
        SCOPED_TRACE(item.filename.toStdString());
        if (item.url == plain) {
            EXPECT_TRUE(item.canAdopt());
            continue;
        }
        EXPECT_EQ(item.status, BatchItem::Status::Skipped);
        EXPECT_FALSE(item.selected);
        EXPECT_FALSE(item.canAdopt());
        EXPECT_EQ(item.displayStatus(), QStringLiteral("skipped: ") + (item.url == broken ? AdoptableFile::unloggableNameReason
                                                                           : AdoptableFile::undecodableNameReason));
    }
    awaitResult(model->adoptSelected());
    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    // Adopting the whole model adds one row, so the skipped items were left out of the run.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().filename, QStringLiteral("voice memo.mp3"));
}
