/*
 * Runs the saving of one adopted file from start to end in a temporary home and then reads back
 * what is on disk. A test builds a request, passes it to SingleFileSave::run(), and checks the
 * result against the file, the library's log, the master log and the store of original sources.
 * The fixture points the tool lookup at an empty system root, so tagging by the media processor
 * works just in the test that links the tools in. Other tests cover refused renames, vanished or
 * read-only files, folders that can't be written, and repeated or copied clips.
 */
#include "core/adoption/SingleFileSave.h"

#include "core/adoption/AdoptableFile.h"
#include "core/adoption/KnownFileCheck.h"

#include "AdoptionTestSupport.h"
#include "core/base/ErrorLogger.h"
#include "core/media/MetadataTagger.h"
#include "core/media/PHashIndex.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/FileDigest.h"
#include "LogRows.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using SingleFileSave::Request;
using SingleFileSave::Result;

// Holds the set-up, the makers of test files and the shortcuts to the log and the store. SetUp()
// and TearDown() are also called by hand in the table of log values, so together they must leave a
// state from which a new round can start.
class SingleFileSaveTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Set after the base class, whose temporary home the path lies in. The folder is not
        // created here, so no media processor is found there, whatever the machine has installed.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        QDir().mkpath(homePath(QStringLiteral("in")));
        // The application data folder, where the master log goes; the log never creates it.
        QDir().mkpath(QFileInfo(CSVLogger::masterLogPath()).absolutePath());
    }
    void TearDown() override
    {
        // The root is set through a static call and would outlive this fixture, so it is cleared
        // before the home it points into is given up.
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    // Looks at the real system, not at the planted root, because plantMediaTools() links to these
    // two files.
    static bool haveMediaTools() { return QFile::exists(QStringLiteral("/usr/bin/ffmpeg")) && QFile::exists(QStringLiteral("/usr/bin/ffprobe")); }
    // The real media processor at the system's place, so tags and fingerprints can be made.
    void plantMediaTools()
    {
        QDir().mkpath(homePath(QStringLiteral("sysroot/usr/bin")));
        // Links are enough, as the tools are run from there and not changed. ASSERT_TRUE needs a
        // function that returns void, which is why this helper reports nothing back.
        for (const char *tool : {"ffmpeg", "ffprobe"})
            ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/") + QString::fromUtf8(tool), homePath(QStringLiteral("sysroot/usr/bin/")) + QString::fromUtf8(tool)));
    }
    // Two seconds of test picture: long enough for a fingerprint.
    QString clip(const QString &name)
    {
        const QString path = homePath(QStringLiteral("in/") + name);
        // Two seconds at 10 frames each make 20 frames of 160 by 120. The -y option lets the tool
        // overwrite a file of that name without asking.
        AdoptionFixtures::runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-pix_fmt"),
                                     QStringLiteral("yuv420p"), QStringLiteral("-y"), path});
        return path;
    }
    // The bytes are no real video. That is enough for renaming, logging and checksums, and tests
    // can compare the contents afterwards to see that a file was left alone.
    QString plainFile(const QString &name, const QByteArray &contents = "data")
    {
        return writeFile(QStringLiteral("in/") + name, contents);
    }
    // Everything but the path and the name keeps its default, so a test has to ask for a rename, a
    // source address or a draft itself.
    static Request requestFor(const QString &path)
    {
        Request request;
        request.filePath = path;
        request.filename = QFileInfo(path).fileName();
        return request;
    }
    QList<QStringList> rows() const { return logRowsOnDisk(library().log().csvPath()); }
    static QList<QStringList> rows(const QString &path) { return logRowsOnDisk(path); }
    OriginalSourceStore &store() { return library().originalSources(); }
    // Leaves out the callback that reports the start of tagging; the first test calls run()
    // directly to count it.
    Result save(const Request &request) { return SingleFileSave::run(request, library().log(), store()); }
};

} // namespace

TEST_F(SingleFileSaveTest, RenamesRecordsLogsTagsAndFingerprintsTheFile)
{
    if (!haveMediaTools())
        GTEST_SKIP() << "no media processor installed";
    plantMediaTools();
    // The request keeps the path from before the rename. That lets the test check below that the
    // old file is gone, while result.filePath names the new one.
    Request request = requestFor(clip(QStringLiteral("videoplayback.mp4")));
    request.applyRename = true;
    request.suggestedRename = QStringLiteral("Harbour interview [aB3dE5fG7hJ].mp4");
    request.draft.category = SourceCategory::Stock;
    request.draft.title = QStringLiteral("Harbour interview");
    request.draft.creator = QStringLiteral("Jane Roe");
    request.draft.year = QStringLiteral("2024");
    // The blanks and the line break around the address must be trimmed: the log, the record and
    // the tag are all expected to hold the bare address.
    request.sourceURL = QStringLiteral(" https://example.org/v/1 \n");
    request.tagText = QStringLiteral("harbour");

    int taggingStarted = 0;
    const Result result = SingleFileSave::run(request, library().log(), store(), [&] { ++taggingStarted; });

    const QString renamed = homePath(QStringLiteral("in/Harbour interview [aB3dE5fG7hJ].mp4"));
    EXPECT_EQ(result.filePath, renamed);
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_FALSE(QFile::exists(request.filePath));
    EXPECT_TRUE(result.renameWarning.isEmpty());
    EXPECT_FALSE(result.libraryWriteFailed);
    EXPECT_TRUE(result.tagWritten);
    EXPECT_EQ(taggingStarted, 1);

    // Without a fetched id the row takes the one in the new name; both logs hold the same row.
    for (const QString &log : {library().log().csvPath(), CSVLogger::masterLogPath()}) {
        // Cell 0 is skipped by mid(1). The cells after it are user name, display name, title,
        // address, upload date, id, file name, tag text and checksum, numbered 1 to 9; other tests
        // use these numbers. The creator fills both names here, and the draft's year goes in as
        // the upload date.
        const QList<QStringList> logged = rows(log);
        ASSERT_EQ(logged.size(), 1) << log.toStdString();
        // The checksum names the file as the tag left it.
        EXPECT_EQ(logged.first().mid(1), (QStringList{QStringLiteral("Jane Roe"), QStringLiteral("Jane Roe"), QStringLiteral("Harbour interview"),
                                                      QStringLiteral("https://example.org/v/1"), QStringLiteral("2024"), QStringLiteral("aB3dE5fG7hJ"),
                                                      QStringLiteral("Harbour interview [aB3dE5fG7hJ].mp4"), QStringLiteral("harbour"),
                                                      FileDigest::sha256Hex(renamed)}));
    }

    // The record is keyed by the new file name, not by the id the row uses.
    EXPECT_FALSE(store().lookup(QStringLiteral("aB3dE5fG7hJ"), std::nullopt));
    const auto record = store().lookupFilename(QStringLiteral("Harbour interview [aB3dE5fG7hJ].mp4"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->keyType, QStringLiteral("filename"));
    EXPECT_EQ(record->obtainedURL, QStringLiteral("https://example.org/v/1"));
    EXPECT_EQ(record->title, QStringLiteral("Harbour interview"));

    // Read back from the renamed file, so this also shows that the tag went into the file under
    // its new name.
    const auto tag = awaitResult(MetadataTagger::readEmbeddedSourceURL(renamed));
    ASSERT_TRUE(tag.has_value());
    EXPECT_TRUE(tag->fromTag);
    EXPECT_EQ(tag->url, QStringLiteral("https://example.org/v/1"));

    // The fingerprint is a separate step after run(), fed with the path and id from its result.
    // The index files it under that id.
    awaitResult(SingleFileSave::hashInBackground(result.filePath, result.videoId, PHashIndex::indexPath(library())), 60000);
    // The index is saved in the background; reading it from disk before the save has ended could
    // miss the new entry.
    PHashIndex::waitForSaves();
    EXPECT_TRUE(PHashIndex::loadIndex(PHashIndex::indexPath(library())).contains(QStringLiteral("aB3dE5fG7hJ")));
}

// A file without any id, adopted twice: the second adoption finds the row the first wrote (its
// id made up then), so the file keeps one row, which carries its checksum.
TEST_F(SingleFileSaveTest, AFileWithoutAnIdAdoptedTwiceKeepsOneRowWithItsChecksum)
{
    // Neither the name nor the request holds an id, so the first save has to make one up.
    const QString path = plainFile(QStringLiteral("holiday.mp4"), "some bytes of a clip");
    Request request = requestFor(path);
    const Result first = save(request);
    // The changed tag text shows that the second save updates the existing row: cell 8 must read
    // "again" while the row count stays at one and the id stays the same.
    request.tagText = QStringLiteral("again");
    const Result second = save(request);
    EXPECT_FALSE(first.videoId.isEmpty());
    EXPECT_EQ(second.videoId, first.videoId);
    for (const QString &log : {library().log().csvPath(), CSVLogger::masterLogPath()}) {
        const QList<QStringList> logged = rows(log);
        ASSERT_EQ(logged.size(), 1) << log.toStdString();
        EXPECT_EQ(logged.first().value(6), first.videoId);
        EXPECT_EQ(logged.first().value(7), QStringLiteral("holiday.mp4"));
        EXPECT_EQ(logged.first().value(8), QStringLiteral("again"));
        EXPECT_EQ(logged.first().value(9), FileDigest::sha256Hex(path));
    }
}

TEST_F(SingleFileSaveTest, WorkedExampleGivesItsRowAndNoRecord)
{
    // Everything the row needs comes from the file name: the handle before " - ", the id in square
    // brackets, and the whole name without its extension as the title. There is no source address,
    // so no tag is attempted.
    const Request request = requestFor(plainFile(QStringLiteral("@someone - Trip recap [aB3dE5fG7hJ] (2024-01-15).mp4")));
    const Result result = save(request);
    EXPECT_FALSE(result.tagAttempted);
    EXPECT_EQ(result.videoId, QStringLiteral("aB3dE5fG7hJ"));
    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    ASSERT_EQ(entries.size(), 1);
    // The handle is stored behind the log's formula guard, like every text of the page.
    EXPECT_EQ(CSVLogger::unguard(entries.first().username), QStringLiteral("@someone"));
    EXPECT_EQ(entries.first().displayName, QStringLiteral("@someone"));
    EXPECT_EQ(entries.first().title, QStringLiteral("@someone - Trip recap [aB3dE5fG7hJ] (2024-01-15)"));
    EXPECT_EQ(entries.first().url, QString());
    EXPECT_EQ(entries.first().videoId, QStringLiteral("aB3dE5fG7hJ"));
    // With an empty draft and no address there is nothing to record, under the id or under the
    // file name.
    EXPECT_FALSE(store().lookup(QStringLiteral("aB3dE5fG7hJ"), request.filename).has_value());
}

TEST_F(SingleFileSaveTest, LogValuesFollowTheirFallbacks)
{
    const struct
    {
        const char *name;
        const char *filename;
        // Fills in the request after requestFor() has set the path and the name.
        std::function<void(Request &)> arrange;
        QStringList cells; // username, display name, title, upload date
        const char *videoId; // empty: a fresh upper-case UUID
    } cases[] = {
        {"a comma in the year reads back in ten fields", "take.mov",
         [](Request &r) {
             r.draft.title = QStringLiteral("Harbour");
             // The comma would split the row into eleven cells if the log did not quote the value.
             r.draft.year = QStringLiteral("May 12, 2019");
         },
         {QStringLiteral(""), QStringLiteral(""), QStringLiteral("Harbour"), QStringLiteral("May 12, 2019")}, ""},
        {"provider is handle and display name", "take.mov",
         [](Request &r) {
             // The draft has no title, so the file name without its extension, "take", is logged.
             // The asset id serves as the row's id.
             r.draft.notes = QStringLiteral("n");
             r.draft.provider = QStringLiteral("Pool camera");
             r.draft.assetId = QStringLiteral("A-1");
         },
         {QStringLiteral("Pool camera"), QStringLiteral("Pool camera"), QStringLiteral("take"), QStringLiteral("")}, "A-1"},
        {"agency names the display", "_wire - take.mov",
         [](Request &r) {
             // The user name comes from the part of the file name before " - ", but the agency
             // takes precedence for the display name.
             r.draft.title = QStringLiteral("t");
             r.draft.agency = QStringLiteral("Wire agency");
         },
         {QStringLiteral("_wire"), QStringLiteral("Wire agency"), QStringLiteral("t"), QStringLiteral("")}, ""},
        {"fetched id first", "x [aB3dE5fG7hJ].mov",
         [](Request &r) {
             // Three ids compete here: the fetched one beats both the asset id and the one in
             // brackets. The brackets stay in the title, since that is the file name as it stands.
             r.fetchedVideoId = QStringLiteral("fetched");
             r.draft.assetId = QStringLiteral("asset");
         },
         {QStringLiteral(""), QStringLiteral(""), QStringLiteral("x [aB3dE5fG7hJ]"), QStringLiteral("")}, "fetched"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new home and with it an empty log; otherwise rows of earlier cases
        // would break the count of one below.
        TearDown();
        SetUp();
        Request request = requestFor(plainFile(QString::fromUtf8(c.filename)));
        c.arrange(request);
        const Result result = save(request);
        const QList<QStringList> logged = rows();
        ASSERT_EQ(logged.size(), 1);
        ASSERT_EQ(logged.first().size(), 10);
        const QStringList &row = logged.first();
        EXPECT_EQ((QStringList{row[1], CSVLogger::unguard(row[2]), row[3], row[5]}), c.cells);
        if (*c.videoId) {
            EXPECT_EQ(row[6], QString::fromUtf8(c.videoId));
        } else {
            // A made-up id differs on every run, so its form is checked instead: no lower-case
            // letters, and text that parses as a UUID. fromString() gives a null UUID for anything
            // else.
            EXPECT_EQ(row[6], row[6].toUpper());
            EXPECT_FALSE(QUuid::fromString(row[6]).isNull()) << row[6].toStdString();
        }
        EXPECT_EQ(result.videoId, row[6]);
        // The history reader splits the row the same way.
        const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().uploadDate, c.cells[3]);
    }
}

TEST_F(SingleFileSaveTest, ARenameOntoAnExistingFileKeepsBothAndWarns)
{
    const QString opening = plainFile(QStringLiteral("videoplayback.mp4"), "adopted");
    const QString taken = plainFile(QStringLiteral("Harbour.mp4"), "already here");
    // The rename fails but the save goes on. The row and the record must then carry the old name,
    // because that is where the file still is.
    Request request = requestFor(opening);
    request.applyRename = true;
    request.suggestedRename = QStringLiteral("Harbour.mp4");
    request.draft.title = QStringLiteral("Harbour");
    const Result result = save(request);
    EXPECT_EQ(result.renameWarning, SingleFileSave::renameExistsWarning);
    EXPECT_EQ(readFile(opening), "adopted");
    EXPECT_EQ(readFile(taken), "already here");
    EXPECT_EQ(rows().first().at(7), QStringLiteral("videoplayback.mp4"));
    EXPECT_TRUE(store().lookupFilename(QStringLiteral("videoplayback.mp4")).has_value());
}

TEST_F(SingleFileSaveTest, AnUnsafeProposalIsNeverUsed)
{
    plainFile(QStringLiteral("secret.mp4"), "other");
    for (const QString &proposal : {QStringLiteral(".."), QStringLiteral("../secret.mp4")}) {
        // Both passes use the same path, so the contents are written anew before each save.
        const QString opening = plainFile(QStringLiteral("in.mp4"), "adopted");
        Request request = requestFor(opening);
        request.applyRename = true;
        request.suggestedRename = proposal;
        request.draft.title = QStringLiteral("t");
        const Result result = save(request);
        EXPECT_EQ(result.filePath, opening) << proposal.toStdString();
        EXPECT_EQ(readFile(opening), "adopted");
    }
}

TEST_F(SingleFileSaveTest, WhatDidNotReachTheDiskIsReported)
{
    // Folders where the log and the store's file belong.
    QDir().mkpath(library().logPath());
    // A folder at the place of a file makes opening it for writing fail, and does so whatever
    // rights the tests run with.
    QDir().mkpath(OriginalSourceStore::filePathIn(library().folder()));
    Request request = requestFor(plainFile(QStringLiteral("take.mov")));
    request.draft.title = QStringLiteral("Harbour");
    request.sourceURL = QStringLiteral("https://example.org/v/1");
    const Result result = save(request);
    EXPECT_TRUE(result.libraryWriteFailed);
    // No media processor here: the tag cannot be written either.
    EXPECT_TRUE(result.tagAttempted);
    EXPECT_FALSE(result.tagWritten);
    // Makes sure the messages have reached the file before it is read. Two are expected: one for
    // the library and one for the tag.
    ErrorLogger::flush();
    const QByteArray errors = readFile(ErrorLogger::logPath());
    EXPECT_TRUE(errors.contains("couldn't save: the library folder can't be written to.")) << errors.constData();
    EXPECT_TRUE(errors.contains("couldn't write the source tag")) << errors.constData();
}

TEST_F(SingleFileSaveTest, AFileGoneSinceTheSheetOpenedSavesNothing)
{
    // A bystander in the same folder, which must come through all the cases unchanged.
    const QString real = plainFile(QStringLiteral("real.mp4"));
    const struct
    {
        const char *name;
        std::function<QString()> arrange; // the path the sheet opened
    } cases[] = {
        {"deleted", [&] {
             const QString path = plainFile(QStringLiteral("gone.mp4"));
             QFile::remove(path);
             return path;
         }},
        {"a link whose file was deleted", [&] {
             const QString path = homePath(QStringLiteral("in/dangling.mp4"));
             // "elsewhere.mp4" is never created, so the link itself is there but leads to nothing.
             QFile::link(homePath(QStringLiteral("in/elsewhere.mp4")), path);
             return path;
         }},
        {"a folder put in its place", [&] {
             const QString path = homePath(QStringLiteral("in/folder.mp4"));
             // Something does exist at this path, so a bare check for existence would let it pass;
             // it has to be a file.
             QDir().mkpath(path);
             return path;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The request asks for a rename, a record and a tag, so each of these steps would leave a
        // trace if it ran before the file was checked. The cases share one home, and the log must
        // still be empty after each.
        Request request = requestFor(c.arrange());
        request.applyRename = true;
        request.suggestedRename = QStringLiteral("Harbour.mp4");
        request.draft.title = QStringLiteral("Harbour");
        request.sourceURL = QStringLiteral("https://example.org/v/1");
        const Result result = save(request);
        EXPECT_EQ(result.fileProblem, AdoptableFile::missingReason);
        EXPECT_FALSE(result.tagAttempted);
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_FALSE(store().lookupFilename(request.filename).has_value());
        EXPECT_FALSE(store().lookupFilename(QStringLiteral("Harbour.mp4")).has_value());
        EXPECT_FALSE(QFile::exists(homePath(QStringLiteral("in/Harbour.mp4"))));
    }
    EXPECT_EQ(readFile(real), "data");
}

TEST_F(SingleFileSaveTest, AReadOnlyFileIsSavedButNotRewritten)
{
    const QString path = homePath(QStringLiteral("in/photo.jpg"));
    AdoptionFixtures::writeJpeg(path, "Ann", "Agency", "Harbour");
    const QByteArray before = readFile(path);
    // Takes away the right to write for everyone, the owner included. The log and the store lie
    // elsewhere and can still be written.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Request request = requestFor(path);
    request.draft.title = QStringLiteral("Harbour");
    request.sourceURL = QStringLiteral("https://example.org/p/1");
    const Result result = save(request);
    EXPECT_TRUE(result.tagAttempted);
    EXPECT_FALSE(result.tagWritten);
    // There is no media processor in this test either, so the reason matters: it must name the
    // read-only file and not some other failure.
    EXPECT_EQ(result.tagFailureReason, SingleFileSave::readOnlyReason);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(SingleFileSaveTest, ACopyOfALoggedClipIsLoggedWithWhatTheSheetShows)
{
    const QString address = QStringLiteral("https://www.youtube.com/watch?v=aB3dE5fG7hJ");
    // The row of the first clip must be a new one, since the count of two further down builds on
    // it.
    ASSERT_EQ(library().log().logIn(library().folder(),
        {.handle = QStringLiteral("@reporter"),
         .displayName = QStringLiteral("City Reporter"),
         .title = QStringLiteral("River flood downtown"),
         .url = address,
         .uploadDate = QStringLiteral("20240115"),
         .videoId = QStringLiteral("aB3dE5fG7hJ"),
         .filename = QStringLiteral("River flood downtown [aB3dE5fG7hJ].mp4")}),
              CSVLogger::LogOutcome::Appended);
    // What the tag check found for the copy: the row of the address's id.
    Request request = requestFor(plainFile(QStringLiteral("River flood downtown (1).mp4")));
    request.sourceURL = address;
    request.fetchedVideoId = QStringLiteral("aB3dE5fG7hJ");
    request.fetchedTitle = QStringLiteral("River flood downtown");
    // Rebuilds metadata from the four values of the logged row: handle, display name, title and
    // upload date, in that order. The address and the copy's own file name go in beside them.
    request.fetchedMetadata = KnownFileCheck::rebuiltMetadata(
        request.fetchedVideoId, {QStringLiteral("@reporter"), QStringLiteral("City Reporter"), QStringLiteral("River flood downtown"), QStringLiteral("20240115")}, address,
        request.filename);
    save(request);

    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    ASSERT_EQ(entries.size(), 2);
    // Both rows have the same id, so the copy is found by its file name. That also makes the test
    // independent of the order in which the entries are loaded.
    const auto copy = std::find_if(entries.begin(), entries.end(),
                                   [](const HistoryEntry &e) { return e.filename == QStringLiteral("River flood downtown (1).mp4"); });
    ASSERT_NE(copy, entries.end());
    const HistoryEntry copied = *copy;
    EXPECT_EQ(CSVLogger::unguard(copied.username), QStringLiteral("@reporter"));
    EXPECT_EQ(copied.displayName, QStringLiteral("City Reporter"));
    EXPECT_EQ(copied.title, QStringLiteral("River flood downtown"));
    // The date comes through in the form the first row had, without dashes.
    EXPECT_EQ(copied.uploadDate, QStringLiteral("20240115"));
    EXPECT_EQ(copied.videoId, QStringLiteral("aB3dE5fG7hJ"));
}

TEST_F(SingleFileSaveTest, ANameTheLogCannotKeepIsSavedOnlyUnderANewName)
{
    const QString opening = plainFile(QStringLiteral("voice\nnote.mp3"));
    // The line break in the name is what the log can't keep. Without a rename the save is refused
    // as a whole, so neither a row nor a record appears.
    Request request = requestFor(opening);
    request.draft.title = QStringLiteral("Voice note");
    Result result = save(request);
    EXPECT_EQ(result.fileProblem, AdoptableFile::unloggableNameReason);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(store().lookupFilename(request.filename).has_value());

    // The rename the sheet proposes gives it a name the log keeps as it is.
    request.applyRename = true;
    // The same request can be used again because the refused save left the file at its old path.
    // It passes now, so the name that counts is the one the file has after the rename.
    request.suggestedRename = QStringLiteral("Voice note.mp3");
    result = save(request);
    EXPECT_TRUE(result.fileProblem.isEmpty());
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first().at(7), QStringLiteral("Voice note.mp3"));
    EXPECT_TRUE(QFile::exists(homePath(QStringLiteral("in/Voice note.mp3"))));
}
