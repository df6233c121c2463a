#include "adoption/BatchAdoptModel.h"
#include "base/Endpoints.h"
#include "records/HistoryEntries.h"
#include "records/Library.h"
#include "tools/BinaryManager.h"

#include "AdoptionTestSupport.h"
#include "OfflineEndpoints.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class BatchAdoptRunTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_library = std::make_unique<Library>();
        pointAdoptionEndpointsNowhere();
    }
    void TearDown() override
    {
        m_library.reset();
        TempHomeTest::TearDown();
    }

    // A photo with IPTC texts, an mp3, two screen recordings of one year and a stock file.
    QStringList fiveFiles()
    {
        QDir().mkpath(homePath("in"));
        const QStringList files{homePath("in/photo.jpg"), homePath("in/song.mp3"),
                                homePath("in/Screen Recording 2024-01-02 at 10.00.00.mov"),
                                homePath("in/Screen Recording 2024-05-06 at 11.00.00.mov"),
                                homePath("in/GettyImages-123456789.mp4")};
        AdoptionFixtures::writeJpeg(files[0], "Ann", "Agency", "Harbour");
        AdoptionFixtures::writeMp3(files[1], {{"TPE1", "Band"}, {"TIT2", "Song"}});
        for (int i = 2; i < files.size(); ++i)
            writeFile(files[i].mid(homePath().size() + 1), "not really a movie");
        return files;
    }

    std::unique_ptr<BatchAdoptModel> scannedModel(const QStringList &files)
    {
        auto model = std::make_unique<BatchAdoptModel>(files, *m_library);
        model->setLookupPause(std::chrono::milliseconds(0));
        model->setAdoptionPause(std::chrono::milliseconds(0));
        awaitResult(model->scanFiles());
        return model;
    }

    std::unique_ptr<Library> m_library;
};

} // namespace

TEST_F(BatchAdoptRunTest, AdoptsEveryKindAndLeavesAReceipt)
{
    auto model = scannedModel(fiveFiles());
    for (const BatchItem &item : model->items())
        ASSERT_TRUE(item.canAdopt()) << item.filename.toStdString() << " " << item.displayStatus().toStdString();
    awaitResult(model->adoptSelected());
    EXPECT_FALSE(model->isProcessing());
    EXPECT_EQ(model->processedCount(), 5);
    for (const BatchItem &item : model->items())
        EXPECT_EQ(item.status, BatchItem::Status::Adopted) << item.filename.toStdString();
    EXPECT_TRUE(model->receiptStatus().startsWith("adoption receipt saved: adopt_receipt_"));
    EXPECT_TRUE(model->receiptStatus().endsWith(" (5/5 adopted)")) << model->receiptStatus().toStdString();
    EXPECT_EQ(HistoryEntries::loadEntries().size(), 5);
    const QStringList receipts = QDir(m_library->dataFolder() + "/adopt_receipts").entryList(QDir::Files);
    EXPECT_EQ(receipts.size(), 1);

    // A second run takes nothing: every item is settled.
    awaitResult(model->adoptSelected());
    EXPECT_EQ(QDir(m_library->dataFolder() + "/adopt_receipts").entryList(QDir::Files).size(), 1);
}

TEST_F(BatchAdoptRunTest, UnwritableReceiptsFolderStillAdopts)
{
    auto model = scannedModel(fiveFiles());
    writeFile(m_library->dataFolder().mid(homePath().size() + 1) + "/adopt_receipts", "x");
    awaitResult(model->adoptSelected());
    EXPECT_EQ(model->receiptStatus(), "adoption complete: 5/5 adopted");
}

TEST_F(BatchAdoptRunTest, UnwritableLogFailsEveryItemAndADeletedPhotoWritesNothing)
{
    auto model = scannedModel(fiveFiles());
    QDir().mkpath(m_library->logPath()); // a folder where the log belongs
    QFile::remove(homePath("in/photo.jpg"));
    awaitResult(model->adoptSelected());
    for (const BatchItem &item : model->items())
        EXPECT_EQ(item.status, BatchItem::Status::Failed) << item.filename.toStdString();
    EXPECT_TRUE(model->receiptStatus().endsWith(" (0/5 adopted)")) << model->receiptStatus().toStdString();
    const QString receipts = m_library->dataFolder() + "/adopt_receipts";
    const QString receipt = receipts + "/" + QDir(receipts).entryList(QDir::Files).value(0);
    EXPECT_TRUE(readFile(receipt).contains("\"photo.jpg\",\"failed\",\"image\",\"image\""));
}

TEST_F(BatchAdoptRunTest, AnEmptySelectionWritesNothing)
{
    auto model = scannedModel(fiveFiles());
    for (int row = 0; row < model->rowCount(); ++row)
        model->updateItem(row, [](BatchItem &item) { item.selected = false; });
    awaitResult(model->adoptSelected());
    EXPECT_EQ(model->receiptStatus(), "");
    EXPECT_FALSE(QFile::exists(m_library->logPath()));
    EXPECT_FALSE(QDir(m_library->dataFolder() + "/adopt_receipts").exists());
}

TEST_F(BatchAdoptRunTest, RenamingUpdatesItemsAndTheResultLine)
{
    QDir().mkpath(homePath("in"));
    const QStringList files{homePath("in/track01.mp3")};
    AdoptionFixtures::writeMp3(files[0], {{"TPE1", "Band"}, {"TIT2", "Song"}});
    auto model = scannedModel(files);
    model->prepareRenamePreview();
    ASSERT_EQ(model->renameCandidates().size(), 1);
    EXPECT_EQ(model->renameCandidates()[0].newName, "Band - Song.mp3");
    model->applyRenameSelections();
    EXPECT_EQ(model->receiptStatus(), "renamed 1 file");
    EXPECT_EQ(model->items()[0].filename, "Band - Song.mp3");
    EXPECT_TRUE(QFile::exists(homePath("in/Band - Song.mp3")));
}

TEST_F(BatchAdoptRunTest, AVideoIdTheEngineCannotResolveFails)
{
    // No engine anywhere: the tool folder is empty and the system's is hidden.
    BinaryManager::setSystemRoot(homePath("sysroot"));
    const QString file = writeFile("in/clip [abcdefghijk].mp4", "not really a movie");
    auto model = scannedModel({file});
    model->updateItem(0, [](BatchItem &item) {
        item.youtubeId = "abcdefghijk";
        item.status = BatchItem::Status::Identified;
        item.alreadyLogged = false;
        item.selected = true;
    });
    ASSERT_TRUE(model->items()[0].canAdopt());
    awaitResult(model->adoptSelected());
    BinaryManager::setSystemRoot({});
    EXPECT_EQ(model->items()[0].status, BatchItem::Status::Failed);
    EXPECT_TRUE(model->receiptStatus().endsWith(" (0/1 adopted)")) << model->receiptStatus().toStdString();
    EXPECT_FALSE(QFile::exists(m_library->logPath()));
    const QString receipts = m_library->dataFolder() + "/adopt_receipts";
    const QString receipt = receipts + "/" + QDir(receipts).entryList(QDir::Files).value(0);
    EXPECT_TRUE(readFile(receipt).contains("\"clip [abcdefghijk].mp4\",\"failed\",\"youtube\",\"youtube\""));
}
