/*
 * Exercises the repair of files that have no row in the library's log, on a real library folder
 * and log. A repair starts from an issue naming a file, gathers address, handle and title from the
 * picture's own tag, the stored record and the issue, and ends in a log row that the tests read
 * back from disk. Further tests cover renaming a file that is already logged, and the move that
 * never replaces a target and can be undone or committed.
 */
#include "../download/QStringPrinter.h"
#include "core/media/MetadataTagger.h"
#include "core/records/CSVLogger.h"
#include "core/records/OriginalSource.h"
#include "core/records/OriginalSourceStore.h"
#include "core/stats/NoReplaceMove.h"
#include "core/stats/ReconcileRepair.h"

#include "../media/TestImages.h"
#include "ReconcileLibrary.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using ReconcileRepair::Outcome;

ReconcileIssue issueFor(const QString &filename, const QString &sourceURL = {})
{
    return ReconcileLibrary::issue(QStringLiteral("csv missing"), filename, true, sourceURL);
}

// No media processor: only pictures carry tags here, read and written without one.
class ReconcileRepairTest : public ReconcileRigTest<ReconcileLibrary>
{
protected:
    // Creates a small file in the library folder; a name with a subfolder needs that folder to
    // exist already. It uses EXPECT because the ASSERT macros cannot be used in a function that
    // returns a value.
    QString put(const QString &name) const
    {
        const QString path = QDir(m_rig->library.folder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("media");
        return path;
    }

    // Asks for the rows anew at each call, so a list taken before a repair has to be fetched again
    // afterwards.
    QList<QStringList> rows() const { return logRowsOnDisk(m_rig->library.logPath()); }

    // Undoes the guarding of the cell text before comparing. A row too short for the column gives
    // an empty text, since value() does not fail on a bad index.
    static QString col(const QStringList &row, CSVLogger::Column column)
    {
        return CSVLogger::unguard(row.value(CSVLogger::columnIndex(column)));
    }
};

} // namespace

TEST(ReconcileRepairRules, FilenameVideoIdAndReconstructedIds)
{
    // The id is the eleven characters in the square brackets, and the date in round brackets after
    // it does not get in the way. Five characters in brackets, as in "[abc12]", are not taken for
    // an id.
    EXPECT_EQ(ReconcileRepair::filenameVideoId(QStringLiteral("Talk - A Title [abc123XYZ_-] (2024-05-01).mp4")),
              QStringLiteral("abc123XYZ_-"));
    EXPECT_EQ(ReconcileRepair::filenameVideoId(QStringLiteral("clip [abc12].mp4")), std::nullopt);
    EXPECT_EQ(ReconcileRepair::filenameVideoId(QStringLiteral("clip.mp4")), std::nullopt);

    const QRegularExpression form(QStringLiteral("^recon_[0-9A-F]{8}-[0-9A-F]{3}$"));
    const QString first = ReconcileRepair::reconstructedVideoId();
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    // Two ids made one right after the other still have to differ.
    EXPECT_NE(first, ReconcileRepair::reconstructedVideoId());
}

TEST_F(ReconcileRepairTest, AddressTitleAndHandlePrecedence)
{
    const auto opt = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    struct Case
    {
        const char *name;
        bool record;
        // Optional, because a field that is absent and one that is present but empty lead to
        // different addresses.
        std::optional<QString> obtained, creator, provider, agency;
        QString recordTitle;
        QString embedded; // the picture's own tag; empty: untagged
        QString url, handle, title;
    };
    const QString issueURL = QStringLiteral("https://issue.example/v");
    // The address comes from the picture's tag, then the record, then the issue; a record address
    // that is present but empty still wins and leaves the row without one. The handle is the first
    // non-empty of creator, provider and agency, else "unknown". In the second case creator is
    // absent and provider empty, so "Agency" is used.
    const Case cases[] = {
        {"embedded wins", true, opt("https://rec.example"), opt("Ann"), {}, {}, QStringLiteral("Rec title"),
         QStringLiteral("https://embedded.example/"), QStringLiteral("https://embedded.example/"),
         QStringLiteral("Ann"), QStringLiteral("Rec title")},
        {"record address, even empty", true, opt(""), {}, opt(""), opt("Agency"), {}, {}, QString(),
         QStringLiteral("Agency"), {}},
        {"record address", true, opt("https://rec.example/"), opt(""), opt("Prov"), opt("Agency"), {}, {},
         QStringLiteral("https://rec.example/"), QStringLiteral("Prov"), {}},
        {"no record", false, {}, {}, {}, {}, {}, {}, issueURL, QStringLiteral("unknown"), {}},
        {"record with nothing", true, {}, {}, {}, {}, {}, {}, issueURL, QStringLiteral("unknown"), {}},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file name, case0.jpg to case4.jpg, because a name that is already
        // logged would not get another row. None holds a bracketed id, which is why the ids below
        // are reconstructed ones.
        const QString name = QStringLiteral("case%1.jpg").arg(index++);
        QFile picture(QDir(m_rig->library.folder()).filePath(name));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write(TestImages::jpeg());
        // Closed before tagging, so the picture's bytes have left the write buffer when the tagger
        // opens the file.
        picture.close();
        if (!c.embedded.isEmpty()) {
            ASSERT_TRUE(MetadataTagger::tagFile(QDir(m_rig->library.folder()).filePath(name), c.embedded).result());
        }
        if (c.record) {
            OriginalSource record;
            record.obtainedURL = c.obtained;
            record.creator = c.creator;
            record.provider = c.provider;
            record.agency = c.agency;
            record.title = c.recordTitle;
            // Records for files without an id are filed under "filename::" and the name, which is
            // how the repair finds this one.
            ASSERT_TRUE(m_rig->library.originalSources().appendEvent(QStringLiteral("filename::") + name, record));
        }
        ASSERT_EQ(ReconcileRepair::repairIssue(m_rig->library, issueFor(name, issueURL)), Outcome::Repaired);
        // The log grows by one row per case, and the newest is the last.
        const QStringList row = rows().constLast();
        EXPECT_EQ(col(row, CSVLogger::Column::Filename), name);
        EXPECT_EQ(col(row, CSVLogger::Column::Url), c.url);
        EXPECT_EQ(col(row, CSVLogger::Column::Username), c.handle);
        EXPECT_EQ(col(row, CSVLogger::Column::DisplayName), c.handle);
        // An empty expected title stands for the fallback, the file name without its extension:
        // "case1" for case1.jpg.
        EXPECT_EQ(col(row, CSVLogger::Column::Title), c.title.isEmpty() ? QFileInfo(name).completeBaseName() : c.title);
        EXPECT_TRUE(col(row, CSVLogger::Column::VideoId).startsWith(QStringLiteral("recon_")));
        // A file is tagged with the address its row names, and not at all without one.
        const auto embedded = MetadataTagger::readEmbeddedSourceURL(QDir(m_rig->library.folder()).filePath(name)).result();
        EXPECT_EQ(embedded ? embedded->url : QString(), c.url);
    }
    // Without a dot in the name there is no extension to cut, so the whole name is the title.
    EXPECT_EQ(ReconcileRepair::rowFor(issueFor(QStringLiteral("noext")), {}, {}).title, QStringLiteral("noext"));
}

TEST_F(ReconcileRepairTest, RepairWritesOneRowPerFile)
{
    put(QStringLiteral("Talk [abc123XYZ_-].mp4"));
    OriginalSource record;
    record.title = QStringLiteral("The talk");
    record.creator = QStringLiteral("Ann");
    ASSERT_TRUE(m_rig->library.originalSources().appendEvent(QStringLiteral("filename::Talk [abc123XYZ_-].mp4"), record));

    const ReconcileIssue issue = issueFor(QStringLiteral("Talk [abc123XYZ_-].mp4"), QStringLiteral("https://x.example/1"));
    EXPECT_EQ(ReconcileRepair::repairIssue(m_rig->library, issue), Outcome::Repaired);
    auto logged = rows();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(col(logged[0], CSVLogger::Column::Username), QStringLiteral("Ann"));
    EXPECT_EQ(col(logged[0], CSVLogger::Column::DisplayName), QStringLiteral("Ann"));
    EXPECT_EQ(col(logged[0], CSVLogger::Column::Title), QStringLiteral("The talk"));
    EXPECT_EQ(col(logged[0], CSVLogger::Column::Url), QStringLiteral("https://x.example/1"));
    // This name carries a bracketed id, so the row takes it over instead of a reconstructed one.
    EXPECT_EQ(col(logged[0], CSVLogger::Column::VideoId), QStringLiteral("abc123XYZ_-"));

    // A name without an id gets a fresh id each time; only the file name keeps a second row out.
    put(QStringLiteral("clip.mp4"));
    EXPECT_EQ(ReconcileRepair::repairIssue(m_rig->library, issueFor(QStringLiteral("clip.mp4"))), Outcome::Repaired);
    // Repaired is also the answer when the row is already there, so the outcome alone does not
    // tell whether something was written. The row count below does.
    EXPECT_EQ(ReconcileRepair::repairIssue(m_rig->library, issueFor(QStringLiteral("clip.mp4"))), Outcome::Repaired);
    logged = rows();
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^recon_[0-9A-F]{8}-[0-9A-F]{3}$"))
                    .match(col(logged[1], CSVLogger::Column::VideoId))
                    .hasMatch());
    EXPECT_EQ(col(logged[1], CSVLogger::Column::Username), QStringLiteral("unknown"));
    EXPECT_EQ(col(logged[1], CSVLogger::Column::Url), QString());
}

TEST_F(ReconcileRepairTest, NamesThatAreNotBareOrMissingTouchNothing)
{
    put(QStringLiteral("present.mp4"));
    QDir().mkpath(m_rig->library.folder() + QStringLiteral("/a"));
    // This file really exists, so its NoFile result comes from the slash in the name and not from
    // absence.
    put(QStringLiteral("a/b"));
    // Besides the absent file these are an empty name, a path into a subfolder, and the two names
    // that stand for folders.
    for (const QString &name : {QStringLiteral("missing.mp4"), QString(), QStringLiteral("a/b"), QStringLiteral("."),
                                QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ReconcileRepair::repairIssue(m_rig->library, issueFor(name, QStringLiteral("https://x.example"))),
                  Outcome::NoFile);
    }
    // The log is not even created when the name is turned down.
    EXPECT_FALSE(QFile::exists(m_rig->library.logPath()));
}

TEST_F(ReconcileRepairTest, AnUnwritableLogIsReportedNotWritten)
{
    put(QStringLiteral("clip.mp4"));
    // A folder where the log should be: nothing can be read or appended.
    QDir().mkpath(m_rig->library.logPath());
    // The media file is there, so this has to be NotWritten and not NoFile.
    EXPECT_EQ(ReconcileRepair::repairIssue(m_rig->library, issueFor(QStringLiteral("clip.mp4"))), Outcome::NotWritten);
}

TEST_F(ReconcileRepairTest, RenamingALoggedFileTellsWhatHappened)
{
    put(QStringLiteral("old.mp4"));
    ASSERT_EQ(ReconcileRepair::repairIssue(m_rig->library, issueFor(QStringLiteral("old.mp4"))), Outcome::Repaired);
    const QString id = col(rows().at(0), CSVLogger::Column::VideoId);
    // With an empty id the row is found by its old file name.
    EXPECT_EQ(ReconcileRepair::renameLoggedFile(m_rig->library, QString(), QStringLiteral("old.mp4"), QStringLiteral("new.mp4")),
              ReconcileRepair::LogStep::Appended);
    EXPECT_EQ(col(rows().at(0), CSVLogger::Column::Filename), QStringLiteral("new.mp4"));
    // The id leads to a row that already has the new name, so nothing needs adding, even though
    // the old name given here matches no row.
    EXPECT_EQ(ReconcileRepair::renameLoggedFile(m_rig->library, id, QStringLiteral("x.mp4"), QStringLiteral("new.mp4")),
              ReconcileRepair::LogStep::AlreadyThere);
    EXPECT_EQ(ReconcileRepair::renameLoggedFile(m_rig->library, QStringLiteral("nosuchid"), QStringLiteral("a.mp4"),
                                                QStringLiteral("b.mp4")),
              ReconcileRepair::LogStep::NoSuchRow);
}

TEST_F(ReconcileRepairTest, MovesNeverReplaceAndCopiesKeepTheSourceUntilCommitted)
{
    const QString outside = writeFile(QStringLiteral("elsewhere/a.mp4"), "a");
    const QString target = QDir(m_rig->library.folder()).filePath(QStringLiteral("a.mp4"));
    {
        // On the same file system the source disappears as soon as run() succeeds, and undo() has
        // to bring it back.
        NoReplaceMove move(outside, target);
        ASSERT_EQ(move.run(), NoReplaceMove::Result::Moved);
        EXPECT_FALSE(move.copied());
        EXPECT_FALSE(QFile::exists(outside));
        move.undo();
        EXPECT_TRUE(QFile::exists(outside));
        EXPECT_FALSE(QFile::exists(target));
    }
    // Stands in for the rename step and reports EXDEV, the error for a rename across file systems.
    // That forces the copying path without needing a second file system.
    const auto crossDevice = [](const QString &, const QString &) { return EXDEV; };
    {
        NoReplaceMove move(outside, target, crossDevice);
        ASSERT_EQ(move.run(), NoReplaceMove::Result::Moved);
        EXPECT_TRUE(move.copied());
        // A copy leaves the source in place until commit(), so a failure in between costs nothing.
        EXPECT_TRUE(QFile::exists(outside));
        EXPECT_EQ(readFile(target), QByteArray("a"));
        // Hidden files are listed too, so a leftover working file from the copy would show up.
        EXPECT_EQ(QDir(m_rig->library.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.mp4")});
        // Undoing a copy removes the target; the source was never touched.
        move.undo();
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(QFile::exists(outside));
    }
    {
        // The undo above freed the target, so the same move can run again. This time commit()
        // removes the source, and the target stays for the check below.
        NoReplaceMove move(outside, target, crossDevice);
        ASSERT_EQ(move.run(), NoReplaceMove::Result::Moved);
        move.commit();
        EXPECT_FALSE(QFile::exists(outside));
    }
    const QString other = writeFile(QStringLiteral("elsewhere/a2.mp4"), "b");
    NoReplaceMove onto(other, target);
    // The target now holds "a" and the newcomer "b". The refusal must leave both files as they
    // were.
    EXPECT_EQ(onto.run(), NoReplaceMove::Result::TargetExists);
    EXPECT_EQ(readFile(target), QByteArray("a"));
    EXPECT_TRUE(QFile::exists(other));
}
