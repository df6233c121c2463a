#include "../download/QStringPrinter.h"
#include "core/base/Defaults.h"
#include "core/base/Utf8Text.h"
#include "core/media/ImageMetadata.h"
#include "core/media/LibraryScan.h"
#include "core/media/LibraryScanMatch.h"
#include "core/media/LibraryScanMemory.h"
#include "core/media/LibraryScanTable.h"
#include "core/media/MetadataTagger.h"
#include "core/records/Library.h"
#include "core/records/OriginalSource.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolLocator.h"

#include "TempHome.h"
#include "TestImages.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr char kHeader[] =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";

// A log row with the given address, id and file name and plain values elsewhere.
QByteArray row(const char *url, const char *id, const char *filename)
{
    return QByteArray("2024-01-01 10:00,handle,Name,Title,") + url + ",20240101," + id + ',' + filename
        + ",,abc\n";
}

OriginalSource source(const QString &title)
{
    OriginalSource record;
    record.keyType = QStringLiteral("filename");
    record.sourceType = SourceCategory::Manual;
    record.title = title;
    record.addedDate = QStringLiteral("2024-01-01 10:00");
    return record;
}

// A folder of empty files, named by bytes that need not be UTF-8.
class ListedFolder
{
public:
    // Qt's removal of the folder does not see a name that is not UTF-8: each goes here first.
    ~ListedFolder()
    {
        for (const QByteArray &name : m_names)
            ::unlink(pathOf(name).constData());
    }

    void put(const QByteArray &name)
    {
        const int file = ::open(pathOf(name).constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        ASSERT_GE(file, 0) << name.toStdString();
        ::close(file);
        m_names.append(name);
    }

    std::optional<LibraryScanMatch> list() const { return LibraryScanMatch::list(m_dir.path()); }

    void remove(const QByteArray &name)
    {
        ASSERT_EQ(::unlink(pathOf(name).constData()), 0) << name.toStdString();
        m_names.removeOne(name);
    }

private:
    QByteArray pathOf(const QByteArray &name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }

    QTemporaryDir m_dir;
    QList<QByteArray> m_names;
};

LoggedIndex::Fields rowNaming(QByteArrayView filename)
{
    LoggedIndex::Fields fields;
    fields.filenames.append(filename);
    return fields;
}

LoggedIndex::Fields rowWithId(QByteArrayView id)
{
    LoggedIndex::Fields fields;
    fields.videoIds.append(id);
    return fields;
}

// Each listed file's outcome, by the text of its name.
QHash<QString, bool> outcomes(const LibraryScanMatch &match)
{
    QHash<QString, bool> logged;
    EXPECT_TRUE(match.forEachFile([&logged](const QString &name, const std::optional<QString> &, bool isLogged) {
        logged.insert(name, isLogged);
        return true;
    }));
    return logged;
}

class LibraryScanTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // No media processor until a test plants one.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        m_library = std::make_unique<Library>(settings());
        QDir().mkpath(folder());
    }

    void TearDown() override
    {
        m_library.reset();
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    QString folder() const { return m_library->folder(); }

    QString put(const QString &name, const QByteArray &contents = "x") const
    {
        return writeFile(QDir(homePath()).relativeFilePath(folder() + u'/' + name), contents);
    }

    // Sets the file's modification time `seconds` from now (negative: in the past).
    static void touch(const QString &path, qint64 seconds)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
    }

    void writeLog(const QByteArray &text) const { writeFile(QDir(homePath()).relativeFilePath(m_library->logPath()), text); }

    // A stand-in media processor where the locator looks for the system's.
    QString plantFFmpeg(const QByteArray &body) const
    {
        const QString path = writeFile(QStringLiteral("sysroot/usr/bin/ffmpeg"), "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    LibraryScan::Inputs inputs() const
    {
        LibraryScan::Inputs in;
        in.folder = folder();
        in.logPath = m_library->logPath();
        in.store = &m_library->originalSources();
        in.ffmpegPath = BinaryManager::resolvedFFmpegPath();
        in.dumpTimeLimit = 5s;
        return in;
    }

};

} // namespace

// One folder, one log, one store: each file is settled by the first rule that applies.
TEST_F(LibraryScanTest, EveryFileIsSettledByTheFirstRuleThatApplies)
{
    enum class Expect { Accounted, Candidate, Deferred, Ignored };
    struct Case
    {
        const char *name;
        qint64 changedSecondsAgo; // the file's modification time
        Expect expect;
        const char *why;
    };
    const Case cases[] = {
        {"Clip.MP4", 3600, Expect::Accounted, "names compare without case"},
        {"\xc3\x89T\xc3\x89 Harbour.mp4", 3600, Expect::Accounted, "names compare without case beyond ASCII too"},
        {"Harbour, at dawn.mp4", 3600, Expect::Accounted, "the log quotes a name with a comma"},
        {"Say \"hi\".mp4", 3600, Expect::Accounted, "the log doubles a quote in a name"},
        {"=formula.mp4", 3600, Expect::Accounted, "the log's formula guard is not part of the name"},
        {"\tTabbed.mp4", 3600, Expect::Accounted, "the writer guards a leading tab as well"},
        {"Title [AbCdEfGhIjK].mp4", 3600, Expect::Accounted, "its id is logged under another name"},
        {"Short [Pre12345].mp4", 3600, Expect::Accounted, "8 characters begin exactly one logged id"},
        {"Two [Dup12345].mp4", 3600, Expect::Candidate, "8 characters begin two logged ids"},
        {"Five [AbCde].mp4", 0, Expect::Candidate, "a 5-character run is no id, so not deferred either"},
        {"Dot [Ab.CdEfGh].mp4", 0, Expect::Candidate, "a run with a dot is no id"},
        {"Stored [StoreId001].mp4", 0, Expect::Accounted, "the store holds its id"},
        {"stored.mov", 3600, Expect::Accounted, "the store holds filename::stored.mov"},
        {"bare.wav", 3600, Expect::Accounted, "the store holds the bare name"},
        {"Fresh [FreshId0001].mp4", 30, Expect::Deferred, "changed 30 s ago"},
        {"Stale [StaleId0001].mp4", 100, Expect::Candidate, "changed 100 s ago"},
        {"Future [FutureId001].mp4", -3600, Expect::Deferred, "changed in the future"},
        {"tagged-logged.mkv", 3600, Expect::Accounted, "its embedded address is logged"},
        {"tagged-unlogged.mkv", 3600, Expect::Candidate, "its embedded address is not logged"},
        {"unknown.flac", 3600, Expect::Candidate, "nothing accounts for it"},
        {".hidden.mp4", 3600, Expect::Ignored, "hidden"},
        {"notes.txt", 3600, Expect::Ignored, "not media"},
        {"clip.mp4.part", 3600, Expect::Ignored, "not media"},
        {"movie.avi.crdownload", 3600, Expect::Ignored, "not media"},
    };
    writeLog(QByteArray(kHeader) + row("https://a.example/1", "", "clip.mp4")
             + row("https://a.example/e", "", "\xc3\xa9t\xc3\xa9 harbour.MP4")
             + row("https://a.example/c", "", "\"Harbour, at dawn.mp4\"") + row("https://a.example/q", "", "\"Say \"\"hi\"\".mp4\"")
             + row("https://a.example/2", "", "'=formula.mp4") + row("https://a.example/tab", "", "\"'\tTabbed.mp4\"")
             + row("https://a.example/3", "AbCdEfGhIjK", "Other name.mp4")
             + row("https://a.example/4", "Pre12345LongId", "p.mp4") + row("https://a.example/5", "Dup12345aaaa", "d1.mp4")
             + row("https://a.example/6", "Dup12345bbbb", "d2.mp4") + row("https://a.example/7", "AbCde", "f.mp4")
             + row("https://a.example/8", "Ab.CdEfGh", "g.mp4") + row("https://a.example/logged", "", "elsewhere.mkv"));
    OriginalSourceStore &store = m_library->originalSources();
    ASSERT_TRUE(store.appendEvent(QStringLiteral("StoreId001"), source(QStringLiteral("by id"))));
    ASSERT_TRUE(store.appendEvent(QStringLiteral("filename::stored.mov"), source(QStringLiteral("by name"))));
    ASSERT_TRUE(store.appendEvent(QStringLiteral("bare.wav"), source(QStringLiteral("older key"))));
    // The processor names an address for the two tagged files only.
    plantFFmpeg("for a; do case \"$a\" in\n"
                "  *tagged-logged*) printf ';FFMETADATA1\\ncomment=crvt-src:https://a.example/logged\\n';;\n"
                "  *tagged-unlogged*) printf ';FFMETADATA1\\ncomment=crvt-src:https://a.example/none\\n';;\n"
                "esac; done\n");
    for (const Case &c : cases)
        touch(put(QString::fromUtf8(c.name)), -c.changedSecondsAgo);
    // Neither a folder nor a link counts, whatever its name.
    QDir().mkpath(folder() + QStringLiteral("/folder.mp4"));
    ASSERT_TRUE(QFile::link(folder() + QStringLiteral("/unknown.flac"), folder() + QStringLiteral("/link.mp4")));

    const auto outcome = LibraryScan::run(inputs());
    ASSERT_TRUE(outcome);
    qint64 candidates = 0;
    for (const Case &c : cases) {
        const QString path = folder() + u'/' + QString::fromUtf8(c.name);
        EXPECT_EQ(outcome->candidates.contains(path), c.expect == Expect::Candidate) << c.name << ": " << c.why;
        candidates += c.expect == Expect::Candidate;
    }
    EXPECT_EQ(outcome->candidates.size(), candidates) << outcome->candidates.join(u'\n').toStdString();
    EXPECT_EQ(outcome->summary.csvMissingFiles, candidates);
}

TEST_F(LibraryScanTest, AHeaderOnlyLogAccountsForNothingButTheStoreStillDoes)
{
    writeLog(kHeader);
    ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("filename::kept.mp4"), source(QStringLiteral("k"))));
    const QString kept = put(QStringLiteral("kept.mp4"));
    const QString other = put(QStringLiteral("other.mp4"));
    const auto outcome = LibraryScan::run(inputs());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->candidates, QStringList{other});
    EXPECT_EQ(outcome->summary.orphanedKeys, QStringList{QStringLiteral("filename::kept.mp4")});
}

TEST_F(LibraryScanTest, AFolderThatCannotBeListedGivesNoOutcome)
{
    LibraryScan::Inputs missing = inputs();
    missing.folder = homePath(QStringLiteral("nowhere"));
    EXPECT_FALSE(LibraryScan::run(missing));
    missing.folder.clear();
    EXPECT_FALSE(LibraryScan::run(missing));
}

TEST_F(LibraryScanTest, LoggedFilesMissingFromTheFolderCountOnlyInStrictLocalMode)
{
    // moved.mp4 lies in a subfolder now; two rows name it, and a row without a name counts never.
    writeLog(QByteArray(kHeader) + row("https://a.example/1", "a1", "moved.mp4") + row("https://a.example/2", "a2", "moved.mp4")
             + row("https://a.example/3", "a3", "here.mp4") + row("https://a.example/4", "a4", ""));
    put(QStringLiteral("here.mp4"));
    put(QStringLiteral("sub/moved.mp4"));
    const struct
    {
        QString mode;
        qint64 missing;
    } cases[] = {
        {QStringLiteral("strictLocal"), 2},
        {QStringLiteral("externalFriendly"), 0},
        {QStringLiteral("StrictLocal"), 0},
        {QString(), 0},
    };
    for (const auto &c : cases) {
        LibraryScan::Inputs in = inputs();
        in.locationMode = c.mode;
        const auto outcome = LibraryScan::run(in);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->summary.missingLoggedFiles, c.missing) << c.mode.toStdString();
    }
}

TEST_F(LibraryScanTest, OrphanedKeysAreThoseNoRowAccountsForAndNotDismissedByName)
{
    const QList<LoggedIndex::Row> rows{{.filename = QStringLiteral("clip.mp4"), .videoId = QStringLiteral("LoggedId01")},
                                       {.filename = QStringLiteral("Other.mov")}};
    const QStringList keys{QStringLiteral("filename::clip.mov"), QStringLiteral("LoggedId01"),
                           QStringLiteral("filename::clip.mp4"), QStringLiteral("filename::other.mov"),
                           QStringLiteral("UnloggedId"), QStringLiteral("clip.mp4")};
    const struct
    {
        const char *dismissed;
        QStringList orphans;
        const char *why;
    } cases[] = {
        {"",
         {QStringLiteral("UnloggedId"), QStringLiteral("clip.mp4"), QStringLiteral("filename::clip.mov"),
          QStringLiteral("filename::other.mov")},
         "names compare with case; a bare key is matched against ids; sorted ascending"},
        {"clip.mov|||UnloggedId",
         {QStringLiteral("clip.mp4"), QStringLiteral("filename::other.mov")},
         "the bare name hides the prefixed key"},
        {"|||filename::clip.mov|||",
         {QStringLiteral("UnloggedId"), QStringLiteral("clip.mp4"), QStringLiteral("filename::clip.mov"),
          QStringLiteral("filename::other.mov")},
         "the prefixed key does not"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LibraryScan::orphanedKeys(keys, rows, QString::fromUtf8(c.dismissed)), c.orphans) << c.why;
}

// The missing files and the orphans are found as the rows stream by, by each row's own file name
// and id: the first its columns offer, the formula guard removed.
TEST_F(LibraryScanTest, MissingFilesAndOrphansGoByEachRowsOwnNameAndId)
{
    writeLog(QByteArray(kHeader)
             // Eleven fields: the row's own name is the column's value, here its id.
             + "2024-01-01 10:00,h,N,Hello,world,https://a.example/long,20240101,LongId001,long.mp4,label,x\n"
             + row("https://a.example/g", "GuardId01", "'=sum.mp4")
             + row("https://a.example/e", "Pre12345LongId", "\xc3\xa9t\xc3\xa9.mp4") + row("https://a.example/n", "NoName001", "")
             + row("https://a.example/c", "", "Clip.mp4"));
    put(QStringLiteral("=sum.mp4"));
    put(QStringLiteral("LongId001"));
    const QStringList keys{
        QStringLiteral("filename::long.mp4"),
        QStringLiteral("filename::LongId001"),
        QStringLiteral("filename::=sum.mp4"),
        QStringLiteral("filename::'=sum.mp4"),
        QStringLiteral("filename::") + QString::fromUtf8("\xc3\xa9t\xc3\xa9.mp4"),
        QStringLiteral("filename::clip.mp4"),
        QStringLiteral("Pre12345"),
        QStringLiteral("NoName001"),
        QStringLiteral("20240101"),
        QStringLiteral("LongId001"),
        QStringLiteral("filename::"),
    };
    for (const QString &key : keys)
        ASSERT_TRUE(m_library->originalSources().appendEvent(key, source(QStringLiteral("t"))));
    LibraryScan::Inputs in = inputs();
    in.locationMode = QStringLiteral("strictLocal");
    in.dismissedOrphanKeys = QStringLiteral("clip.mp4");
    const auto outcome = LibraryScan::run(in);
    ASSERT_TRUE(outcome);
    // The accented name and Clip.mp4 lie nowhere; the guarded name and the long row's own lie here.
    EXPECT_EQ(outcome->summary.missingLoggedFiles, 2);
    // The long row's own id is the column's value, 20240101; an id is never matched by its start.
    QStringList orphans{QStringLiteral("filename::long.mp4"), QStringLiteral("filename::'=sum.mp4"),
                        QStringLiteral("Pre12345"), QStringLiteral("LongId001"), QStringLiteral("filename::")};
    std::sort(orphans.begin(), orphans.end());
    EXPECT_EQ(outcome->summary.orphanedKeys, orphans);
    EXPECT_EQ(outcome->summary.orphanedMetadata, orphans.size());

    // Rows are matched by their UTF-8: a key that UTF-8 cannot carry stays an orphan even where
    // its bytes would read as a row's replacement character.
    const QString replaced = QStringLiteral("filename::") + QChar(0xfffd);
    const QString lone = QStringLiteral("filename::") + QChar(0xd800);
    EXPECT_EQ(LibraryScan::orphanedKeys({lone, replaced}, {{.filename = QString(QChar(0xfffd))}}, QString()),
              QStringList{lone});
}

// A byte that is not UTF-8 reads as a replacement character, as the history reads it: the row
// still counts (its source record is no orphan), and its file (never written here) is missing.
TEST_F(LibraryScanTest, ALogWithAByteThatIsNotUtf8KeepsItsRows)
{
    writeLog(QByteArray(kHeader) + "2024-01-01 10:00,h,N,T,https://a.example/1,20240101,Id000001,clip \xff.mp4,,x\n");
    ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("Id000001"), source(QStringLiteral("t"))));
    LibraryScan::Inputs in = inputs();
    in.locationMode = QStringLiteral("strictLocal");
    const auto outcome = LibraryScan::run(in);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->summary.orphanedKeys, QStringList());
    EXPECT_EQ(outcome->summary.missingLoggedFiles, 1);
}

TEST(LoggedIndexTest, RowsOfEveryShapeGiveTheirCandidates)
{
    const QByteArray log = QByteArray(kHeader)
        // Short rows add an empty pair and nothing else.
        + "2024-01-01 10:00,h,N,T\n"
        + "\n   \n"
        // White space beyond ASCII trims away as in text: an ideographic space alone is no row.
        + "\xe3\x80\x80\n"
        // Quotes and blanks around values are leftovers of hand-quoted rows.
        + "2024-01-01 10:00,h,N,T, \"https://a.example/q\" ,20240101, Quoted001 , \"Quoted.mp4\" ,,x\n"
        // Eleven fields: an unquoted comma split the title; the columns from the end count too.
        + "2024-01-01 10:00,h,N,Hello,world,https://a.example/long,20240101,LongId001,long.mp4,label,x\n"
        // The guard's apostrophe goes only before a formula character; an id keeps its apostrophe.
        + "2024-01-01 10:00,h,N,T,https://a.example/g,20240101,'Id,'+plus.mp4,,x\n"
        + "2024-01-01 10:00,h,N,T,https://a.example/n,20240101,,'normal.mp4,,x\n"
        // A quote that never closes keeps the rest of the line in one field: a short row.
        + "2024-01-01 10:00,h,N,\"Open, never closed,https://a.example/o,20240101,OpenId001,open.mp4,,x\n"
        // A quoted value keeps its commas and its doubled quotes as one.
        + "2024-01-01 10:00,h,N,\"T, \"\"x\"\"\",https://a.example/c,20240101,\"Id,\"\"2\"\"\",\"a, \"\"b\"\".mp4\",,x\n";
    const LoggedIndex index = LoggedIndex::fromText(QString::fromUtf8(log));
    const QList<std::pair<QString, QString>> rows{
        {QString(), QString()},
        {QStringLiteral("Quoted.mp4"), QStringLiteral("Quoted001")},
        {QStringLiteral("LongId001"), QStringLiteral("20240101")},
        {QStringLiteral("+plus.mp4"), QStringLiteral("'Id")},
        {QStringLiteral("'normal.mp4"), QString()},
        {QString(), QString()},
        {QStringLiteral("a, \"b\".mp4"), QStringLiteral("Id,\"2")},
    };
    ASSERT_EQ(index.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(index.rows.at(i).filename, rows.at(i).first) << i;
        EXPECT_EQ(index.rows.at(i).videoId, rows.at(i).second) << i;
    }
    EXPECT_EQ(index.filenames, (QSet<QString>{QStringLiteral("quoted.mp4"), QStringLiteral("longid001"),
                                              QStringLiteral("long.mp4"), QStringLiteral("+plus.mp4"),
                                              QStringLiteral("'normal.mp4"), QStringLiteral("a, \"b\".mp4")}));
    EXPECT_EQ(index.videoIds, (QSet<QString>{QStringLiteral("Quoted001"), QStringLiteral("20240101"),
                                             QStringLiteral("LongId001"), QStringLiteral("'Id"), QStringLiteral("Id,\"2")}));
    EXPECT_EQ(index.urls, (QSet<QString>{QStringLiteral("https://a.example/q"), QStringLiteral("world"),
                                         QStringLiteral("https://a.example/long"), QStringLiteral("https://a.example/g"),
                                         QStringLiteral("https://a.example/n"), QStringLiteral("https://a.example/c")}));
    EXPECT_TRUE(LoggedIndex::fromText(QString::fromLatin1(kHeader)).rows.isEmpty());
}

// An id that two pages with two files share names no one download; a page downloaded again, or
// one file logged twice, still names one.
TEST(LoggedIndexTest, SharedVideoIdsAreThoseOfOtherPagesAndFiles)
{
    const QByteArray log = QByteArray(kHeader) + "\n"
        + "2024-01-01 10:00,,,T,http://127.0.0.1/harbour.html,,clip,Harbour [clip].mp4,,\n"
        + "2024-01-02 10:00,,,T,http://127.0.0.1/bars.html,,clip,Colour bars [clip].mp4,,\n"
        + "2024-01-03 10:00,,,T,https://v.example/w,,abc123,Talk [abc123].mp4,,\n"
        + "2024-01-04 10:00,,,T,https://v.example/w,,abc123,Talk [abc123].webm,,\n"
        + "2024-01-05 10:00,,,T,https://v.example/x,,same,Same [same].mp4,,\n"
        + "2024-01-06 10:00,,,T,https://v.example/y,,same,Same [same].mp4,,\n"
        + "2024-01-07 10:00,,,T,https://v.example/z,,,none.mp4,,\n"
        + "2024-01-08 10:00,,,T,https://v.example/q,,,other.mp4,,\n"
        // Each row is held against the id's first row, not the one before it.
        + "2024-01-09 10:00,,,T,https://v.example/f,,first,A [first].mp4,,\n"
        + "2024-01-10 10:00,,,T,https://v.example/f,,first,B [first].mp4,,\n"
        + "2024-01-11 10:00,,,T,https://v.example/g,,first,A [first].mp4,,\n";
    const QSet<QString> shared{QStringLiteral("clip")};
    EXPECT_EQ(LoggedIndex::fromText(QString::fromUtf8(log)).sharedVideoIds(), shared);

    // Read from the file without the index: the whole set, and one id at a time.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(log), log.size());
    file.close();
    EXPECT_EQ(LoggedIndex::sharedVideoIdsIn(path), shared);
    for (const char *id : {"clip", "abc123", "same", "first", "", "missing"})
        EXPECT_EQ(LoggedIndex::sharesVideoId(path, QString::fromLatin1(id)), shared.contains(QString::fromLatin1(id))) << id;
    EXPECT_TRUE(LoggedIndex::sharedVideoIdsIn(dir.filePath(QStringLiteral("none.csv"))).isEmpty());
    EXPECT_FALSE(LoggedIndex::sharesVideoId(dir.filePath(QStringLiteral("none.csv")), QStringLiteral("clip")));
}

// The log read from its file in blocks gives what its whole text gives, whatever its shape and
// wherever a block ends.
TEST(LoggedIndexTest, TheLogReadInBlocksGivesWhatItsWholeTextGives)
{
    QByteArray manyRows = kHeader;
    for (int i = 0; i < 3000; ++i)
        manyRows += row(QByteArray("https://a.example/" + QByteArray::number(i)).constData(),
                        QByteArray("Id" + QByteArray::number(i)).constData(),
                        QByteArray("clip " + QByteArray::number(i) + ", take.mp4").constData());
    // Its checksum is no hexadecimal cut short: without its line feed it is still whole.
    const QByteArray wholeRow = "2024-01-01 10:00,h,N,T,https://a.example/w,20240101,WholeId01,whole.mp4,,x\n";
    const struct
    {
        const char *why;
        QByteArray log;
        qsizetype rows;
    } cases[] = {
        {"a last row without its line feed that is whole counts", QByteArray(kHeader) + wholeRow.chopped(1), 1},
        {"a last row cut short does not", QByteArray(kHeader) + wholeRow + "2024-01-01 10:00,h,N,T,https://a.example/c", 1},
        {"a byte order mark before the header", "\xEF\xBB\xBF" + QByteArray(kHeader) + wholeRow, 1},
        {"blank lines before the header", "\n  \n" + QByteArray(kHeader) + wholeRow, 1},
        {"no header: the first line is a row", wholeRow + wholeRow, 2},
        {"line ends of two characters",
         QByteArray(kHeader).replace('\n', "\r\n") + QByteArray(wholeRow).replace('\n', "\r\n"), 1},
        {"bytes that are not UTF-8, one sequence cut by a line feed",
         QByteArray(kHeader) + "2024-01-01 10:00,h,N,T,https://a.example/x,20240101,Bad\xff,clip \xc3\n" + wholeRow, 2},
        {"a later version's header takes long rows as they stand",
         QByteArray(kHeader).chopped(1) + ",rating\n"
             + "2024-01-01 10:00,h,N,T,https://a.example/l,20240101,LaterId,later.mp4,,x,5\n",
         1},
        {"rows across many blocks", manyRows, 3000},
        {"a line longer than a block",
         QByteArray(kHeader) + row("https://a.example/long", "LongLine1", QByteArray(300000, 'n').constData()) + wholeRow, 2},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    for (const auto &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.log), c.log.size());
        file.close();
        const LoggedIndex read = LoggedIndex::read(path);
        const LoggedIndex whole = LoggedIndex::fromText(QString::fromUtf8(c.log));
        ASSERT_EQ(read.rows.size(), c.rows) << c.why;
        ASSERT_EQ(whole.rows.size(), c.rows) << c.why;
        for (qsizetype i = 0; i < c.rows; ++i) {
            EXPECT_EQ(read.rows.at(i).filename, whole.rows.at(i).filename) << c.why << ", row " << i;
            EXPECT_EQ(read.rows.at(i).videoId, whole.rows.at(i).videoId) << c.why << ", row " << i;
            EXPECT_EQ(read.rows.at(i).url, whole.rows.at(i).url) << c.why << ", row " << i;
        }
        EXPECT_EQ(read.filenames, whole.filenames) << c.why;
        EXPECT_EQ(read.videoIds, whole.videoIds) << c.why;
        EXPECT_EQ(read.urls, whole.urls) << c.why;
    }
    // An unreadable log hands on nothing.
    bool handed = false;
    EXPECT_FALSE(LoggedIndex::forEachRow(dir.filePath(QStringLiteral("none.csv")),
                                         [&](const LoggedIndex::Fields &) { handed = true; }));
    EXPECT_FALSE(handed);
}

// A line's fields are found sixteen bytes at a time: quotes and commas at every place among those
// sixteen, and a quoted state carried over from the sixteen before, give the same fields.
TEST(LoggedIndexTest, FieldsAreFoundWhereverTheirQuotesAndCommasFall)
{
    QByteArray log = kHeader;
    struct Expected
    {
        QString filename, videoId, url;
    };
    QList<Expected> expected;
    for (int shift = 0; shift < 40; ++shift) {
        const QByteArray n = QByteArray::number(shift);
        // A title whose commas and doubled quotes move the later fields along, one byte a row.
        const QByteArray title = '"' + QByteArray(shift, 't') + ", \"\"q\"\", ,\"";
        // The id plain, quoted, with quotes around a part of it, padded inside its quotes.
        const QByteArray ids[] = {"Id" + n, "\"Id" + n + '"', "Id\"" + n + '"', "Id\"\"" + n, " \"Id" + n + "\" "};
        log += "2024-01-01 10:00,h,N," + title + ",\"https://a.example/" + n + "\",20240101," + ids[shift % 5]
            + ",\"a, \"\"b\"\" " + n + ".mp4\",,x\n";
        expected.append({QString::fromUtf8("a, \"b\" " + n + ".mp4"), QString::fromUtf8("Id" + n),
                         QString::fromUtf8("https://a.example/" + n)});
    }
    const LoggedIndex index = LoggedIndex::fromText(QString::fromUtf8(log));
    ASSERT_EQ(index.rows.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(index.rows.at(i).filename, expected.at(i).filename) << i;
        EXPECT_EQ(index.rows.at(i).videoId, expected.at(i).videoId) << i;
        EXPECT_EQ(index.rows.at(i).url, expected.at(i).url) << i;
    }
}

// The check after a download searches the log for the id's bytes and reads only the rows that
// may hold it: it must find every row that reading them all finds.
TEST(LoggedIndexTest, AnIdIsFoundInEveryShapeAReadOfEveryRowFindsIt)
{
    // Two rows of the id from two pages and two files: the id is shared when both are found.
    const auto twice = [](const QByteArray &first, const QByteArray &second) {
        return "2024-01-01 10:00,h,N,T,https://a.example/1,20240101," + first + ",one.mp4,,x\n"
            + "2024-01-02 10:00,h,N,T,https://a.example/2,20240101," + second + ",two.mp4,,x\n";
    };
    QByteArray filler;
    while (filler.size() < 300 * 1024)
        filler += row("https://a.example/filler", "Filler01", "filler.mp4");
    const struct
    {
        const char *why;
        QByteArray rows;
        const char *id;
        bool shared;
    } cases[] = {
        {"plain and quoted", twice("abc123", "\"abc123\""), "abc123", true},
        {"padded inside and outside its quotes", twice(" \" abc123 \" ", "abc123"), "abc123", true},
        {"quotes dropped from its middle", twice("abc\"123\"", "ab\"\"c123"), "abc123", true},
        {"a quote run between its halves", twice("\"abc\"\"\"\"123\"", "abc123"), "abc123", false},
        {"its bytes in another column only", twice("other1", "other2") + row("https://a.example/3", "x", "abc123.mp4"),
         "abc123", false},
        {"bad UTF-8 beside it", twice("\xFF" "abc123", "abc123"), "abc123", false},
        {"bad UTF-8 elsewhere in its row", twice("abc123", "abc123").replace("two.mp4", "tw\xC3.mp4"), "abc123", true},
        {"beyond ASCII, quotes dropped from it", twice("caf\xC3\xA9\"1\"", "caf\xC3\xA9" "1"), "caf\xC3\xA9" "1",
         true},
        {"with a comma, quoted", twice("\"a,b\"", "\"a,\"b"), "a,b", true},
        {"with a doubled quote", twice("\"Id\"\"2\"", "\"Id\"\"2\""), "Id\"2", true},
        {"a whole last row without its line feed", twice("abc123", "abc123").chopped(1), "abc123", true},
        {"a last row cut short",
         twice("abc123", "other") + "2024-01-02 10:00,h,N,T,https://a.example/9,20240101,abc123,nine",
         "abc123", false},
        {"from the end of a row longer than ten fields",
         twice("abc123", "other") + "2024-01-03 10:00,h,N,Hello,world,https://a.example/3,,abc123,three.mp4,,x\n",
         "abc123", true},
        {"on either side of a block's end", filler + twice("abc123", "abc123") + filler + twice("abc123", "abc123"),
         "abc123", true},
        {"the header's own words", twice("video_id", "video_id"), "video_id", true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    const auto check = [&](const char *why, const QByteArray &log, const QString &id, bool shared) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(log), log.size());
        file.close();
        EXPECT_EQ(LoggedIndex::sharedVideoIdsIn(path).contains(id), shared) << why;
        EXPECT_EQ(LoggedIndex::sharesVideoId(path, id), shared) << why;
    };
    for (const auto &c : cases)
        check(c.why, QByteArray(kHeader) + c.rows, QString::fromUtf8(c.id), c.shared);
    // The second row's id across the end of the first block read, at every byte of it.
    const QByteArray first = "2024-01-01 10:00,h,N,T,https://a.example/1,20240101,abc123,one.mp4,,x\n";
    const QByteArray second = "2024-01-02 10:00,h,N,T,https://a.example/2,20240101,abc123,two.mp4,,x\n";
    const QByteArray padStart = "2024-01-01 10:00,h,N,";
    const QByteArray padEnd = ",https://a.example/f,20240101,f,f.mp4,,x\n";
    for (int back = -8; back <= 8; ++back) {
        const qsizetype start = qsizetype(sizeof kHeader - 1) + first.size();
        const qsizetype title = 256 * 1024 - back - second.indexOf("abc123") - start - padStart.size() - padEnd.size();
        check("across a block's end", QByteArray(kHeader) + first + padStart + QByteArray(title, 't') + padEnd + second,
              QStringLiteral("abc123"), true);
    }
}

TEST(LoggedIndexTest, AShortIdMatchesWhenItBeginsExactlyOneLoggedId)
{
    LoggedIndex index;
    index.videoIds = {QStringLiteral("abcdefghijk"), QStringLiteral("zzzzzzzz1"), QStringLiteral("zzzzzzzz2"),
                      QStringLiteral("qqqqqq")};
    const struct
    {
        const char *id;
        bool logged;
    } cases[] = {
        {"abcdefghijk", true}, {"abcdefgh", true},   {"abcdefghij", true}, {"abcdefg", false},
        {"zzzzzzzz", false},   {"zzzzzzzz1", true},  {"qqqqqq", true},     {"bcdefghi", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(index.holdsVideoId(QString::fromLatin1(c.id)), c.logged) << c.id;
}

TEST(LibraryScanVideoIdTest, OnlyBracketedRunsOfSixToSixtyFourIdCharactersAreIds)
{
    const struct
    {
        const char *name;
        std::optional<QString> id;
    } cases[] = {
        {"Title [AbCdEfGhIjK].mp4", QStringLiteral("AbCdEfGhIjK")},
        {"a [12345] b [abc_-9].mp4", QStringLiteral("abc_-9")},
        {"[AbCde].mp4", std::nullopt},
        {"[Ab.CdEf].mp4", std::nullopt},
        {"no brackets.mp4", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LibraryScan::videoId(QString::fromUtf8(c.name)), c.id) << c.name;
    EXPECT_EQ(LibraryScan::videoId(u'[' + QString(64, u'a') + u']'), QString(64, u'a'));
    EXPECT_EQ(LibraryScan::videoId(u'[' + QString(65, u'a') + u']'), std::nullopt);
}

TEST_F(LibraryScanTest, AnImageTagIsReadWithoutTheMediaProcessor)
{
    // A processor that leaves a mark when it runs, and names an address it must not be asked for.
    const QString ran = homePath(QStringLiteral("ran"));
    const QString ffmpeg = plantFFmpeg("touch '" + ran.toUtf8() + "'\nprintf ';FFMETADATA1\\ncomment=crvt-src:https://ff.example/\\n'\n");
    const QString tagged = put(QStringLiteral("tagged.jpg"), TestImages::jpeg());
    ASSERT_TRUE(ImageMetadata::writeCrvtTag(tagged, QStringLiteral("https://a.example/photo")));
    const QString empty = put(QStringLiteral("empty.jpg"), TestImages::jpeg());
    ASSERT_TRUE(ImageMetadata::writeCrvtTag(empty, QString()));

    EXPECT_EQ(LibraryScan::embeddedSourceURL(tagged, ffmpeg, 5s), QStringLiteral("https://a.example/photo"));
    EXPECT_EQ(LibraryScan::embeddedSourceURL(empty, ffmpeg, 5s), QString());
    EXPECT_FALSE(QFileInfo::exists(ran));
    // An image without a tag goes on to the processor.
    const QString plain = put(QStringLiteral("plain.png"), TestImages::png());
    EXPECT_EQ(LibraryScan::embeddedSourceURL(plain, ffmpeg, 5s), QStringLiteral("https://ff.example/"));
    EXPECT_TRUE(QFileInfo::exists(ran));
    EXPECT_EQ(LibraryScan::embeddedSourceURL(plain, QString(), 5s), std::nullopt);
}

TEST_F(LibraryScanTest, AnImageWhoseTagIsEmptyIsNotAccountedForByIt)
{
    writeLog(QByteArray(kHeader) + row("https://a.example/photo", "", "elsewhere.jpg"));
    const QString tagged = put(QStringLiteral("tagged.jpg"), TestImages::jpeg());
    ASSERT_TRUE(ImageMetadata::writeCrvtTag(tagged, QStringLiteral("https://a.example/photo")));
    const QString empty = put(QStringLiteral("empty.jpg"), TestImages::jpeg());
    ASSERT_TRUE(ImageMetadata::writeCrvtTag(empty, QString()));
    const auto outcome = LibraryScan::run(inputs());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->candidates, QStringList{empty});
}

TEST_F(LibraryScanTest, AClipTaggedThroughTheRealMediaProcessorIsAccountedForByItsAddress)
{
    if (!ToolLocator::isExecutableFile(QStringLiteral("/usr/bin/ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";
    BinaryManager::setSystemRoot({});
    const QString clip = folder() + QStringLiteral("/renamed by hand.mp4");
    QProcess make;
    make.start(QStringLiteral("/usr/bin/ffmpeg"),
               {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=duration=1:size=64x64:rate=10"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    auto tagging = MetadataTagger::tagFile(clip, QStringLiteral("https://a.example/clip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tagging.isFinished(); }, 60000));
    ASSERT_TRUE(tagging.result());

    EXPECT_EQ(LibraryScan::embeddedSourceURL(clip, QStringLiteral("/usr/bin/ffmpeg"), 30s),
              QStringLiteral("https://a.example/clip"));
    writeLog(QByteArray(kHeader) + row("https://a.example/clip", "", "original name.mp4"));
    // The real processor gets the application's own limit: on a busy machine its start alone can
    // take longer than the short limit the scripted ones are given.
    LibraryScan::Inputs in = inputs();
    in.dumpTimeLimit = LibraryScan::Inputs{}.dumpTimeLimit;
    const auto outcome = LibraryScan::run(in);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->candidates.isEmpty()) << outcome->candidates.join(u'\n').toStdString();
}

TEST_F(LibraryScanTest, AProcessorThatNeverEndsIsStoppedAtTheLimitAndTheFileGoesOn)
{
    plantFFmpeg("exec sleep 600\n");
    const QString clip = put(QStringLiteral("hung.mkv"));
    LibraryScan::Inputs in = inputs();
    in.dumpTimeLimit = 300ms;
    QElapsedTimer timer;
    timer.start();
    const auto outcome = LibraryScan::run(in);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->candidates, QStringList{clip});
    EXPECT_LT(timer.elapsed(), 20000);
}

// Names are kept once and matched with their ASCII letters folded; a name that lowers beyond its
// ASCII letters is matched under the key its text lowers to, whichever side the letters are on.
TEST(LibraryScanMatchTest, ANameIsLoggedUnderAnyCaseOfItsText)
{
    const struct
    {
        QByteArray listed;
        QByteArray logged; // empty: no row names it
        QString shown;     // the listed name's text, where its bytes are not UTF-8
        bool expected;
        const char *why;
    } cases[] = {
        {"Clip One.mp4", "clip one.MP4", {}, true, "ASCII letters of either case"},
        {"Clip Two.mp4", "Clip Tw.mp4", {}, false, "a shorter name"},
        {"Longer than two words of eight.mp4", "LONGER THAN TWO WORDS OF EIGHT.mp4", {}, true, "folded past the first word"},
        {"Longer than two words of eight!.mov", "Longer than two words of eight?.mov", {}, false, "differs in a last word"},
        {"a@[.mp4", "A@[.MP4", {}, true, "letters beside signs"},
        {"b@.mp4", "B`.mp4", {}, false, "the sign before A is no letter"},
        {"c[.mp4", "C{.mp4", {}, false, "the sign after Z is no letter"},
        {"Key.mp4", "\xe2\x84\xaa" "EY.mp4", {}, true, "a logged Kelvin sign lowers to an ASCII k"},
        {"\xe2\x84\xaa" "elvin.mp4", "KELVIN.mp4", {}, true, "a listed Kelvin sign lowers to an ASCII k"},
        {"Na\xc3\xafve Caf\xc3\xa9.mp4", "na\xc3\xafve caf\xc3\xa9.MP4", {}, true, "case in ASCII letters only"},
        {"N\xc3\x8f.mp4", "n\xc3\xaf.mp4", {}, true, "case beyond ASCII"},
        {"\xc3\x89T\xc3\x89.mp4", "\xc3\xa9t\xc3\xa9.mp4", {}, true, "case beyond ASCII, as bytes of other lengths"},
        {"\xc3\xa9t\xc3\xa9 2.mp4", "ete 2.mp4", {}, false, "accents count"},
        {"\xff clip.mp4", "\xef\xbf\xbd CLIP.mp4", QStringLiteral("\ufffd clip.mp4"), true,
         "bytes that are not UTF-8 match as their text"},
        {"Same Name.mp4", "SAME NAME.mp4", {}, true, "one of two listed names of one key"},
        {"same name.mp4", {}, {}, true, "the other, by the same row"},
        {"Unlogged.mp4", {}, {}, false, "no row names it"},
    };
    ListedFolder folder;
    for (const auto &c : cases)
        folder.put(c.listed);
    std::optional<LibraryScanMatch> match = folder.list();
    ASSERT_TRUE(match);
    for (const auto &c : cases) {
        if (!c.logged.isEmpty())
            match->add(rowNaming(c.logged));
    }
    const QHash<QString, bool> logged = outcomes(*match);
    ASSERT_EQ(logged.size(), std::size(cases));
    for (const auto &c : cases) {
        const QString shown = c.shown.isEmpty() ? QString::fromUtf8(c.listed) : c.shown;
        ASSERT_TRUE(logged.contains(shown)) << c.why;
        EXPECT_EQ(logged.value(shown), c.expected) << c.why;
    }
}

// An id counts when logged as it is, with its case; one of 8 to 10 characters also when it begins
// exactly one logged id, however often that one is logged.
TEST(LibraryScanMatchTest, AnIdIsLoggedAsItIsOrAsTheOneIdItBegins)
{
    const struct
    {
        const char *listed;
        bool expected;
        const char *why;
    } cases[] = {
        {"a [AbCdEfGhIjK].mp4", true, "logged as it is"},
        {"b [CaseIdAbCdE].mp4", false, "logged in another case"},
        {"c [Pre12345].mp4", true, "8 characters begin one logged id"},
        {"d [Dup12345].mp4", false, "8 characters begin two"},
        {"e [Rep12345].mp4", true, "it begins one id logged twice"},
        {"f [Ten4567890].mp4", true, "10 characters begin one"},
        {"g [Eleven78901].mp4", false, "11 characters must be logged whole"},
        {"h [Seven67].mp4", false, "7 characters must be logged whole"},
        {"i [Self1234].mp4", true, "logged as it is beside another it begins"},
        {"j [Two12345].mp4", true, "two files of one id"},
        {"k [Two12345].mp4", true, "two files of one id, the other"},
        {"l [Nest1234].mp4", false, "begins the same id as a longer one, and one more"},
        {"m [Nest12345].mp4", true, "begins one id, which a shorter one begins too"},
        {"n [Shrt12345].mp4", false, "a logged id that it begins does not begin it"},
        {"o [Unlogged1].mp4", false, "no row holds it"},
        {"no id.mp4", false, "no id, no row"},
    };
    const char *const loggedIds[] = {
        "AbCdEfGhIjK", "caseidabcde", "Pre12345LongId", "Dup12345aaaa", "Dup12345bbbb", "Rep12345aaaa",
        "Rep12345aaaa", "Ten4567890xyz", "Eleven78901xyz", "Seven67xyz", "Self1234", "Self1234x",
        "Two12345abc", "Nest123456", "Nest1234x", "Shrt1234",
    };
    ListedFolder folder;
    for (const auto &c : cases)
        folder.put(c.listed);
    std::optional<LibraryScanMatch> match = folder.list();
    ASSERT_TRUE(match);
    for (const char *id : loggedIds)
        match->add(rowWithId(QByteArrayView(id)));
    const QHash<QString, bool> logged = outcomes(*match);
    ASSERT_EQ(logged.size(), std::size(cases));
    for (const auto &c : cases)
        EXPECT_EQ(logged.value(QString::fromUtf8(c.listed)), c.expected) << c.listed << ": " << c.why;
}

// The names are not held: the folder is listed again for them, and only the files listed the
// first time are handed on, each with what the rows said of it. One added since waits for the
// next scan; one removed since is gone; their ids go with them.
TEST(LibraryScanMatchTest, OnlyTheFilesListedFirstAreHandedOnAsTheyStandNow)
{
    ListedFolder folder;
    folder.put("stays [AbCdEfGh01].mp4");
    folder.put("goes [AbCdEfGh02].mp4");
    folder.put("unlogged.mov");
    folder.put("notes.txt");
    std::optional<LibraryScanMatch> match = folder.list();
    ASSERT_TRUE(match);
    EXPECT_EQ(match->size(), 3);
    match->add(rowWithId("AbCdEfGh01"));
    match->add(rowWithId("AbCdEfGh03"));
    match->add(rowNaming("goes [AbCdEfGh02].mp4"));
    folder.remove("goes [AbCdEfGh02].mp4");
    folder.put("came [AbCdEfGh03].mp4");

    QHash<QString, std::pair<std::optional<QString>, bool>> handed;
    EXPECT_TRUE(match->forEachFile([&handed](const QString &name, const std::optional<QString> &id, bool logged) {
        handed.insert(name, {id, logged});
        return true;
    }));
    const QHash<QString, std::pair<std::optional<QString>, bool>> expected{
        {QStringLiteral("stays [AbCdEfGh01].mp4"), {QStringLiteral("AbCdEfGh01"), true}},
        {QStringLiteral("unlogged.mov"), {std::nullopt, false}},
    };
    EXPECT_EQ(handed, expected);
}

// The lowering the scan does on a name's bytes gives what Qt's lowering of its text gives, for
// every character of the blocks it knows; it gives way at any other.
TEST(LibraryScanMatchTest, NamesAreLoweredAsTheirTextWouldBe)
{
    const std::pair<char32_t, char32_t> known[] = {
        {0x80, 0xFF}, {0x400, 0x45F}, {0x2000, 0x20FF}, {0x3000, 0x9FFF}, {0x1F000, 0x1FFFF}};
    std::string lowered;
    for (const auto &[first, last] : known) {
        for (char32_t c = first; c <= last; ++c) {
            const QString text = QStringLiteral("Ab") + QString::fromUcs4(&c, 1) + QStringLiteral("Z.MP4");
            ASSERT_TRUE(Utf8Text::lowerCommon(text.toUtf8(), lowered)) << std::hex << quint32(c);
            EXPECT_EQ(QByteArray::fromStdString(lowered), text.toLower().toUtf8()) << std::hex << quint32(c);
        }
    }
    // Beyond them: the dotted capital I (two characters lowered), historic Cyrillic, the ohm and
    // Kelvin signs, Latin Extended, full-width capitals, Deseret, Adlam, and the replacement mark.
    for (const char32_t c : {0x130, 0x460, 0x2126, 0x212A, 0x1E00, 0xFF21, 0x10400, 0x1E900, 0xFFFD}) {
        const QString text = QStringLiteral("a") + QString::fromUcs4(&c, 1);
        EXPECT_FALSE(Utf8Text::lowerCommon(text.toUtf8(), lowered)) << std::hex << quint32(c);
    }
}

// Many names in a table of few places meet in them: each is still told from its neighbours.
TEST(LibraryScanMatchTest, NamesThatMeetInTheTableAreToldApart)
{
    ListedFolder folder;
    constexpr int files = 1500;
    for (int i = 0; i < files; ++i)
        folder.put("Clip " + QByteArray::number(i) + ".mp4");
    std::optional<LibraryScanMatch> match = folder.list();
    ASSERT_TRUE(match);
    for (int i = 0; i < files; i += 3)
        match->add(rowNaming("CLIP " + QByteArray::number(i) + ".MP4"));
    match->add(rowNaming("CLIP " + QByteArray::number(files) + ".MP4"));
    const QHash<QString, bool> logged = outcomes(*match);
    ASSERT_EQ(logged.size(), files);
    for (int i = 0; i < files; ++i)
        EXPECT_EQ(logged.value(QStringLiteral("Clip %1.mp4").arg(i)), i % 3 == 0) << i;
}

// Keys of one hash are told apart by their comparison alone, also where their places run past the
// table's end.
TEST(LibraryScanTableTest, KeysOfOneHashAreToldApartByComparison)
{
    const std::vector<std::string> keys{"a", "b", "c", "a", "d"};
    for (const quint64 hash : {quint64(0), ~quint64(0)}) {
        LibraryScanTable table(4);
        std::vector<quint32> standing;
        for (quint32 file = 0; file < keys.size(); ++file)
            standing.push_back(table.insert(hash, file, [&](quint32 other) { return keys[other] == keys[file]; }));
        EXPECT_EQ(standing, (std::vector<quint32>{0, 1, 2, 0, 4})) << hash;
        const auto find = [&](const std::string &key) {
            return table.find(hash, [&](quint32 other) { return keys[other] == key; });
        };
        EXPECT_EQ(find("c"), 2u) << hash;
        EXPECT_EQ(find("d"), 4u) << hash;
        EXPECT_EQ(find("z"), std::nullopt) << hash;
    }
}

// A scan that goes on from the last one gives, after every change, what a fresh scan of the
// whole log gives; and it reads only the rows appended where those settle the change.
TEST_F(LibraryScanTest, AScanAfterAChangeGivesWhatAWholeScanGivesAndReadsOnlyTheRowsAppended)
{
    using Reading = LibraryScanMemory::Reading;
    QByteArray filler;
    for (int n = 0; n < 300; ++n)
        filler += row(QByteArray("https://f.example/" + QByteArray::number(n)).constData(),
                      QByteArray("FillId" + QByteArray::number(100000 + n)).constData(),
                      QByteArray("filler " + QByteArray::number(n) + ".mp4").constData());
    const QByteArray start = QByteArray(kHeader) + row("https://a.example/a", "AaaaId0001", "a.mp4")
        + row("https://a.example/s", "Abcd1234xyz", "s.mp4") + filler;
    writeLog(start);
    const QString logPath = m_library->logPath();
    OriginalSourceStore &store = m_library->originalSources();
    ASSERT_TRUE(store.appendEvent(QStringLiteral("filename::gone.mp4"), source(QStringLiteral("orphan"))));
    ASSERT_TRUE(store.appendEvent(QStringLiteral("OrphanId01"), source(QStringLiteral("orphan by id"))));
    // Each run of the processor leaves its arguments behind.
    const QString runs = homePath(QStringLiteral("runs"));
    const auto taggedReads = [&] { return readFile(runs).count("tagged.mkv"); };
    plantFFmpeg("echo \"$*\" >> '" + runs.toUtf8() + "'\n"
                "case \"$*\" in *tagged*) printf ';FFMETADATA1\\ncomment=crvt-src:https://t.example/x\\n';; esac\n");
    for (const char *name : {"a.mp4", "Short [Abcd1234].mp4", "unknown.flac", "tagged.mkv", "part.mp4",
                             "bad \xef\xbf\xbd.mp4", "filler 7.mp4"})
        touch(put(QString::fromUtf8(name)), -3600);

    const auto append = [&](const QByteArray &bytes) {
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append));
        log.write(bytes);
    };
    const auto replaceLog = [&](const QByteArray &bytes) {
        const QString fresh = logPath + QStringLiteral(".new");
        QFile file(fresh);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(logPath).constData()) == 0);
    };
    LibraryScan::Inputs in = inputs();
    const struct
    {
        const char *what;
        std::function<void()> change;
        Reading reading;
    } steps[] = {
        {"the first scan", [] {}, Reading::Whole},
        {"nothing changed", [] {}, Reading::Appended},
        {"a logged row with its file",
         [&] {
             put(QStringLiteral("New [NewId00001].mp4"));
             append(row("https://a.example/n", "NewId00001", "New [NewId00001].mp4"));
         },
         Reading::Appended},
        {"an outside file no row names", [&] { touch(put(QStringLiteral("outside.mp4")), -3600); }, Reading::Whole},
        {"a row that names the outside file", [&] { append(row("https://a.example/o", "", "OUTSIDE.mp4")); },
         Reading::Appended},
        {"a logged file removed", [&] { QFile::remove(folder() + QStringLiteral("/a.mp4")); }, Reading::Appended},
        {"a row whose address the tagged file carries", [&] { append(row("https://t.example/x", "", "t.mkv")); },
         Reading::Appended},
        {"a row that accounts for an orphaned key", [&] { append(row("https://a.example/g", "", "gone.mp4")); },
         Reading::Appended},
        {"a row cut short", [&] { append("2024-01-01 10:00,handle,Name,Title,https://a.example/p,2024"); },
         Reading::Appended},
        // A read marks where it ended only at a row's end: the next reads the whole log.
        {"the row completed", [&] { append("0101,,part.mp4,,abc\n"); }, Reading::Whole},
        {"a row with a byte that is not UTF-8",
         [&] { append("2024-01-01 10:00,h,N,T,https://a.example/b,20240101,,bad \xff.mp4,,x\n"); },
         Reading::Appended},
        {"a row that makes a short id begin two logged ids",
         [&] { append(row("https://a.example/s2", "Abcd1234zzz", "s2.mp4")); }, Reading::Whole},
        {"a dismissal", [&] { in.dismissedOrphanKeys = QStringLiteral("OrphanId01"); }, Reading::Appended},
        {"the dismissal taken back", [&] { in.dismissedOrphanKeys.clear(); }, Reading::Whole},
        {"a new store key",
         [&] { ASSERT_TRUE(store.appendEvent(QStringLiteral("filename::filler 3.mp4"), source(QStringLiteral("k")))); },
         Reading::Whole},
        {"a store key removed", [&] { ASSERT_TRUE(store.deleteKey(QStringLiteral("OrphanId01"))); }, Reading::Appended},
        {"the log rewritten in place", [&] { writeLog(start + row("https://a.example/r", "", "unknown.flac")); },
         Reading::Whole},
        {"a row appended after the rewrite", [&] { append(row("https://a.example/a2", "", "a.mp4")); },
         Reading::Appended},
        {"the log truncated", [&] { ASSERT_TRUE(QFile::resize(logPath, start.size())); }, Reading::Whole},
        {"the log truncated and grown past where it ended",
         [&] {
             ASSERT_TRUE(QFile::resize(logPath, start.size() - 100));
             append("\n" + row("https://a.example/z", "", "zzz.mp4") + row("https://a.example/y", "", "yyy.mp4"));
         },
         Reading::Whole},
        {"the log replaced by another file", [&] { replaceLog(start + row("https://t.example/x", "", "t.mkv")); },
         Reading::Whole},
        {"a log whose header changed",
         [&] { replaceLog(QByteArray(kHeader).replace("filename", "file_name") + row("https://a.example/h", "", "s.mp4")); },
         Reading::Whole},
        {"a log whose header changed, grown", [&] { append(row("https://a.example/h2", "", "part.mp4")); },
         Reading::Appended},
        {"strict-local mode", [&] { in.locationMode = QStringLiteral("strictLocal"); }, Reading::Whole},
        {"a row appended in strict-local mode", [&] { append(row("https://a.example/x", "", "nowhere.mp4")); },
         Reading::Whole},
    };
    LibraryScanMemory memory;
    qsizetype readsOfTheTaggedFile = 0;
    for (const auto &step : steps) {
        const qint64 before = QFileInfo(logPath).size();
        step.change();
        const qsizetype readsBefore = taggedReads();
        const auto resumed = LibraryScan::run(in, memory);
        readsOfTheTaggedFile += taggedReads() - readsBefore;
        const auto whole = LibraryScan::run(in);
        ASSERT_TRUE(resumed && whole) << step.what;
        EXPECT_EQ(resumed->candidates, whole->candidates) << step.what;
        EXPECT_EQ(resumed->summary, whole->summary) << step.what;
        EXPECT_EQ(memory.lastReading, step.reading) << step.what;
        if (step.reading == Reading::Appended) {
            // The rows appended since the last scan, and none before them.
            const qint64 appended = std::max<qint64>(0, QFileInfo(logPath).size() - before);
            EXPECT_EQ(memory.lastLogBytes, appended) << step.what;
        }
    }
    // The tagged file was read once, though whole scans came and went.
    EXPECT_EQ(readsOfTheTaggedFile, 1);
}
