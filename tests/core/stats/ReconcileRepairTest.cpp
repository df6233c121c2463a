#include "../download/QStringPrinter.h"
#include "records/CSVLogger.h"
#include "records/Library.h"
#include "records/OriginalSource.h"
#include "records/OriginalSourceStore.h"
#include "stats/NoReplaceMove.h"
#include "stats/ReconcileRepair.h"
#include "tools/BinaryManager.h"

#include "LogRows.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using ReconcileRepair::Outcome;

ReconcileIssue issueFor(const QString &filename, const QString &sourceURL = {})
{
    ReconcileIssue issue;
    issue.category = QStringLiteral("csv missing");
    issue.filename = filename;
    issue.sourceURL = sourceURL;
    issue.canAutoRepair = true;
    return issue;
}

class ReconcileRepairTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // No media processor: nothing embedded is read and nothing is tagged.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        m_library = std::make_unique<Library>();
        QDir().mkpath(m_library->folder());
    }

    void TearDown() override
    {
        m_library.reset();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    QString put(const QString &name) const
    {
        const QString path = QDir(m_library->folder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("media");
        return path;
    }

    QList<QStringList> rows() const { return logRowsOnDisk(m_library->logPath()); }

    static QString col(const QStringList &row, CSVLogger::Column column)
    {
        return CSVLogger::unguard(row.value(CSVLogger::columnIndex(column)));
    }

    std::unique_ptr<Library> m_library;
};

} // namespace

TEST(ReconcileRepairRules, FilenameVideoIdAndReconstructedIds)
{
    EXPECT_EQ(ReconcileRepair::filenameVideoId(QStringLiteral("Talk - A Title [abc123XYZ_-] (2024-05-01).mp4")),
              QStringLiteral("abc123XYZ_-"));
    EXPECT_EQ(ReconcileRepair::filenameVideoId(QStringLiteral("clip [abc12].mp4")), std::nullopt);
    EXPECT_EQ(ReconcileRepair::filenameVideoId(QStringLiteral("clip.mp4")), std::nullopt);

    const QRegularExpression form(QStringLiteral("^recon_[0-9A-F]{8}-[0-9A-F]{3}$"));
    const QString first = ReconcileRepair::reconstructedVideoId();
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, ReconcileRepair::reconstructedVideoId());

    for (const QString &bad : {QString(), QStringLiteral("a/b"), QStringLiteral("."), QStringLiteral(".."),
                               QStringLiteral("a") + QChar(0) + QStringLiteral("b")})
        EXPECT_FALSE(ReconcileRepair::isBareFilename(bad)) << bad.toStdString();
    EXPECT_TRUE(ReconcileRepair::isBareFilename(QStringLiteral("..clip.mp4")));
}

TEST(ReconcileRepairRules, AddressTitleAndHandlePrecedence)
{
    const auto opt = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    struct Case
    {
        const char *name;
        bool record;
        std::optional<QString> obtained, creator, provider, agency;
        QString recordTitle;
        std::optional<QString> embedded;
        QString url, handle, title;
    };
    const QString issueURL = QStringLiteral("https://issue.example/v");
    const Case cases[] = {
        {"embedded wins", true, opt("https://rec.example"), opt("Ann"), {}, {}, QStringLiteral("Rec title"),
         opt("https://embedded.example"), QStringLiteral("https://embedded.example"), QStringLiteral("Ann"),
         QStringLiteral("Rec title")},
        {"record address, even empty", true, opt(""), {}, opt(""), opt("Agency"), {}, {}, QString(),
         QStringLiteral("Agency"), QStringLiteral("clip")},
        {"provider before agency", true, {}, opt(""), opt("Prov"), opt("Agency"), {}, {}, issueURL,
         QStringLiteral("Prov"), QStringLiteral("clip")},
        {"no record", false, {}, {}, {}, {}, {}, {}, issueURL, QStringLiteral("unknown"), QStringLiteral("clip")},
        {"record with nothing", true, {}, {}, {}, {}, {}, {}, issueURL, QStringLiteral("unknown"),
         QStringLiteral("clip")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<OriginalSource> record;
        if (c.record) {
            record.emplace();
            record->obtainedURL = c.obtained;
            record->creator = c.creator;
            record->provider = c.provider;
            record->agency = c.agency;
            record->title = c.recordTitle;
        }
        const auto row = ReconcileRepair::rowFor(issueFor(QStringLiteral("clip.mp4"), issueURL), record, c.embedded);
        EXPECT_EQ(row.url, c.url);
        EXPECT_EQ(row.handle, c.handle);
        EXPECT_EQ(row.title, c.title);
        EXPECT_TRUE(row.videoId.startsWith(QStringLiteral("recon_")));
    }
    EXPECT_EQ(ReconcileRepair::rowFor(issueFor(QStringLiteral("noext")), {}, {}).title, QStringLiteral("noext"));
}

TEST_F(ReconcileRepairTest, RepairWritesOneRowPerFile)
{
    put(QStringLiteral("Talk [abc123XYZ_-].mp4"));
    OriginalSource record;
    record.title = QStringLiteral("The talk");
    record.creator = QStringLiteral("Ann");
    ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("filename::Talk [abc123XYZ_-].mp4"), record));

    const ReconcileIssue issue = issueFor(QStringLiteral("Talk [abc123XYZ_-].mp4"), QStringLiteral("https://x.example/1"));
    EXPECT_EQ(ReconcileRepair::repairIssue(*m_library, issue), Outcome::Repaired);
    auto logged = rows();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(col(logged[0], CSVLogger::Column::Username), QStringLiteral("Ann"));
    EXPECT_EQ(col(logged[0], CSVLogger::Column::DisplayName), QStringLiteral("Ann"));
    EXPECT_EQ(col(logged[0], CSVLogger::Column::Title), QStringLiteral("The talk"));
    EXPECT_EQ(col(logged[0], CSVLogger::Column::Url), QStringLiteral("https://x.example/1"));
    EXPECT_EQ(col(logged[0], CSVLogger::Column::VideoId), QStringLiteral("abc123XYZ_-"));

    // A name without an id gets a fresh id each time; only the file name keeps a second row out.
    put(QStringLiteral("clip.mp4"));
    EXPECT_EQ(ReconcileRepair::repairIssue(*m_library, issueFor(QStringLiteral("clip.mp4"))), Outcome::Repaired);
    EXPECT_EQ(ReconcileRepair::repairIssue(*m_library, issueFor(QStringLiteral("clip.mp4"))), Outcome::Repaired);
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
    QDir().mkpath(m_library->folder() + QStringLiteral("/a"));
    put(QStringLiteral("a/b"));
    for (const QString &name : {QStringLiteral("missing.mp4"), QString(), QStringLiteral("a/b"), QStringLiteral("."),
                                QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ReconcileRepair::repairIssue(*m_library, issueFor(name, QStringLiteral("https://x.example"))),
                  Outcome::NoFile);
    }
    EXPECT_FALSE(QFile::exists(m_library->logPath()));
}

TEST_F(ReconcileRepairTest, AnUnwritableLogIsReportedNotWritten)
{
    put(QStringLiteral("clip.mp4"));
    // A folder where the log should be: nothing can be read or appended.
    QDir().mkpath(m_library->logPath());
    EXPECT_EQ(ReconcileRepair::repairIssue(*m_library, issueFor(QStringLiteral("clip.mp4"))), Outcome::NotWritten);
}

TEST_F(ReconcileRepairTest, RenamingALoggedFileTellsWhatHappened)
{
    put(QStringLiteral("old.mp4"));
    ASSERT_EQ(ReconcileRepair::repairIssue(*m_library, issueFor(QStringLiteral("old.mp4"))), Outcome::Repaired);
    const QString id = col(rows().at(0), CSVLogger::Column::VideoId);
    EXPECT_EQ(ReconcileRepair::renameLoggedFile(*m_library, QString(), QStringLiteral("old.mp4"), QStringLiteral("new.mp4")),
              ReconcileRepair::LogStep::Appended);
    EXPECT_EQ(col(rows().at(0), CSVLogger::Column::Filename), QStringLiteral("new.mp4"));
    EXPECT_EQ(ReconcileRepair::renameLoggedFile(*m_library, id, QStringLiteral("x.mp4"), QStringLiteral("new.mp4")),
              ReconcileRepair::LogStep::AlreadyThere);
    EXPECT_EQ(ReconcileRepair::renameLoggedFile(*m_library, QStringLiteral("nosuchid"), QStringLiteral("a.mp4"),
                                                QStringLiteral("b.mp4")),
              ReconcileRepair::LogStep::NoSuchRow);
}

TEST_F(ReconcileRepairTest, MovesNeverReplaceAndCopiesKeepTheSourceUntilCommitted)
{
    const QString outside = writeFile(QStringLiteral("elsewhere/a.mp4"), "a");
    const QString target = QDir(m_library->folder()).filePath(QStringLiteral("a.mp4"));
    {
        NoReplaceMove move(outside, target);
        ASSERT_EQ(move.run(), NoReplaceMove::Result::Moved);
        EXPECT_FALSE(move.copied());
        EXPECT_FALSE(QFile::exists(outside));
        move.undo();
        EXPECT_TRUE(QFile::exists(outside));
        EXPECT_FALSE(QFile::exists(target));
    }
    const auto crossDevice = [](const QString &, const QString &) { return EXDEV; };
    {
        NoReplaceMove move(outside, target, crossDevice);
        ASSERT_EQ(move.run(), NoReplaceMove::Result::Moved);
        EXPECT_TRUE(move.copied());
        EXPECT_TRUE(QFile::exists(outside));
        EXPECT_EQ(readFile(target), QByteArray("a"));
        EXPECT_EQ(QDir(m_library->folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.mp4")});
        move.undo();
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(QFile::exists(outside));
    }
    {
        NoReplaceMove move(outside, target, crossDevice);
        ASSERT_EQ(move.run(), NoReplaceMove::Result::Moved);
        move.commit();
        EXPECT_FALSE(QFile::exists(outside));
    }
    const QString other = writeFile(QStringLiteral("elsewhere/a2.mp4"), "b");
    NoReplaceMove onto(other, target);
    EXPECT_EQ(onto.run(), NoReplaceMove::Result::TargetExists);
    EXPECT_EQ(readFile(target), QByteArray("a"));
    EXPECT_TRUE(QFile::exists(other));
}
