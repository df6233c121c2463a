// Adopting one outside file through the sheet's model with the real yt-dlp and ffmpeg: the engine
// describes a clip served on 127.0.0.1, the fetch logs it, and the save renames, labels, tags and
// fingerprints the file, leaving one row in each log.
#include "LocalMediaServer.h"
#include "LocalServerTest.h"
#include "LogRows.h"

#include "core/base/Defaults.h"
#include "core/media/MetadataTagger.h"
#include "core/media/PHashIndex.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/adoption/ExternalFileAdoptionSteps.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

class SingleFileAdoptionE2ETest : public LocalServerTest
{
};

TEST_F(SingleFileAdoptionE2ETest, FetchLabelRenameSaveLeaveOneTaggedRow)
{
    // Both tools are looked up at fixed paths, so a copy elsewhere on PATH still leaves the test
    // skipped.
    if (!QFile::exists(QStringLiteral("/usr/bin/yt-dlp")) || !QFile::exists(QStringLiteral("/usr/bin/ffmpeg")))
        GTEST_SKIP() << "the real engine and media processor are needed";
    LocalMediaServer server;
    ASSERT_TRUE(server.generate(QStringLiteral("harbour.mp4"), LocalMediaServer::h264Mp4(), 2, true));
    ASSERT_TRUE(server.start());
    // QFile::copy creates no parent folders, so the folder has to exist before the clip is copied
    // into it.
    QDir().mkpath(homePath(QStringLiteral("in")));
    QDir().mkpath(QFileInfo(CSVLogger::masterLogPath()).absolutePath());
    const QString path = homePath(QStringLiteral("in/videoplayback.mp4"));
    ASSERT_TRUE(QFile::copy(server.servedPath(QStringLiteral("harbour.mp4")), path));
    // QFile::copy carries the source's permissions over, so owner write is added for the save that
    // has to change this copy.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);

    using State = ExternalFileAdoptionPresenter::State;
    ExternalFileAdoptionPresenter sheet(QStringLiteral("videoplayback.mp4"), path, QString(), [] {}, library(), settings());
    sheet.setHooks(ExternalFileAdoptionSteps::hooks());
    const QString address = server.url(QStringLiteral("/harbour.mp4"));
    sheet.update([&address](State &s) { s.sourceURL = address; });
    sheet.fetch();
    // qWaitFor keeps the event loop turning, which the sheet needs to finish its asynchronous
    // fetch; a plain sleep would stall it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.state().isFetching; }, 180000));
    ASSERT_EQ(sheet.state().fetchError, QString());
    // The id comes from the served address, harbour.mp4, and not from the local name
    // videoplayback.mp4.
    EXPECT_EQ(sheet.state().fetchedVideoId, QStringLiteral("harbour"));
    EXPECT_EQ(sheet.state().fetchSuccess, QStringLiteral("metadata fetched and logged for harbour"));
    // The fetch has already written this row. The count is checked again after the save, so a save
    // that appended a second row instead of completing this one would fail there.
    ASSERT_EQ(logRowsOnDisk(library().log().csvPath()).size(), 1);

    sheet.update([](State &s) { s.tagText = QStringLiteral("harbour-story"); });
    ASSERT_TRUE(sheet.state().applySuggestedRename);
    // Taken as a copy before the save, because both the path on disk and the logged filename are
    // compared with it afterwards.
    const QString renamed = sheet.state().suggestedRename;
    EXPECT_TRUE(renamed.contains(QStringLiteral("[harbour]")) && renamed.endsWith(QStringLiteral(".mp4")))
        << renamed.toStdString();
    sheet.save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.state().tagSuccess; }, 60000));
    EXPECT_EQ(sheet.tagConfirmationText(), QStringLiteral("saved and tagged!"));

    const QString moved = homePath(QStringLiteral("in/") + renamed);
    EXPECT_TRUE(QFile::exists(moved));
    // Columns count from zero: 4 is the address, 6 the video id, 7 the filename and 8 the project
    // tag. The library's log and the master log must agree on all four.
    for (const QString &log : {library().log().csvPath(), CSVLogger::masterLogPath()}) {
        const QList<QStringList> rows = logRowsOnDisk(log);
        ASSERT_EQ(rows.size(), 1) << log.toStdString();
        EXPECT_EQ(rows.first().at(4), address);
        EXPECT_EQ(rows.first().at(6), QStringLiteral("harbour"));
        EXPECT_EQ(rows.first().at(7), renamed);
        EXPECT_EQ(rows.first().at(8), QStringLiteral("harbour-story"));
    }

    QFuture<std::optional<MetadataTagger::EmbeddedSourceURL>> tag = MetadataTagger::readEmbeddedSourceURL(moved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tag.isFinished(); }, 60000));
    ASSERT_TRUE(tag.result().has_value());
    EXPECT_EQ(tag.result()->url, address);

    // The fingerprint follows in the background.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            // Pending saves are waited for before the index is read from disk. The whole step is
            // polled because the fingerprint may not have been computed yet when the first round
            // runs.
            PHashIndex::waitForSaves();
            return PHashIndex::loadIndex(PHashIndex::indexPath(library())).contains(QStringLiteral("harbour"));
        },
        60000));
}
