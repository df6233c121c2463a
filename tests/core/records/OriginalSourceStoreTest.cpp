/*
 * Checks a store that keeps source records as one JSON event per line and replays those lines into
 * an in-memory cache. Tests write the file by hand or through the store, act on it, then compare
 * the cache with the bytes on disk. A second store opened on the same library stands for a restart
 * or for another running copy, since it shares nothing with the first but the file. The later
 * tests fix the order of threads by holding a load or the file lock, so that a change falls at a
 * known point of the load.
 */
#include "HeldStoreLoad.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"
#include "core/base/FileLock.h"
#include "core/base/Paths.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <sys/stat.h>
#include <future>
#include <thread>

namespace {

// The added date is constant, so two records built from the same title and key type compare equal
// however far apart they are made.
OriginalSource record(const QString &title, const QString &keyType = QStringLiteral("video_id"))
{
    OriginalSource s;
    s.keyType = keyType;
    s.sourceType = SourceCategory::FilmTV;
    s.title = title;
    s.addedDate = QStringLiteral("2026-12-11 11:20");
    return s;
}

// One event line as an earlier version or another machine may have written it.
QByteArray eventLine(const QString &key, const QString &ts, const QString &title)
{
    // These four members are the ones a record needs to decode, so the line reads back as
    // record(title) with the default key type.
    QJsonObject data{{QStringLiteral("keyType"), QStringLiteral("video_id")},
                     {QStringLiteral("sourceType"), QStringLiteral("film_tv")},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("addedDate"), QStringLiteral("2026-12-11 11:20")}};
    QJsonObject event{{QStringLiteral("ts"), ts}, {QStringLiteral("key"), key}, {QStringLiteral("data"), data}};
    // Compact output has no line break and no terminator. The caller adds the ending, which lets a
    // test choose a line feed, a CRLF or a line cut short.
    return QJsonDocument(event).toJson(QJsonDocument::Compact);
}

// UTC keeps the expected stamp, 2026-12-11T11:20:05Z, the same in whatever time zone the tests
// run.
QDateTime fixedClock()
{
    return QDateTime(QDate(2026, 12, 11), QTime(11, 20, 5), QTimeZone::utc());
}

// A missing record becomes ordinary text, so a failed look-up shows up as a string mismatch
// instead of reading an empty optional.
QString titleOf(const std::optional<OriginalSource> &source)
{
    return source ? source->title : QStringLiteral("<none>");
}

} // namespace

// Runs the tests in a temporary home under a known umask, because one of them compares the exact
// permissions of a newly created file.
class OriginalSourceStoreTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The umask belongs to the whole process, so the old value is kept for TearDown. With 022,
        // a file created with mode 0666 ends up as 0644.
        m_previousUmask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(m_previousUmask);
        TempHomeTest::TearDown();
    }

    // Worked out again on each call, so it follows a change of the download folder in the middle
    // of a test. writeStore and storeLines then use the new place too.
    QString storePath() const { return OriginalSourceStore::filePathIn(library().folder()); }
    void writeStore(const QByteArray &contents) const { writeFile(storePath(), contents); }
    // A file that ends in a line feed gives one empty last entry: two events make three entries.
    // The counts in the tests below include it.
    QList<QByteArray> storeLines() const { return readFile(storePath()).split('\n'); }

    mode_t m_previousUmask = 0;
};

// The path is the library folder plus the _library data folder. Changing the setting moves it at
// once, with no need to build the library again.
TEST_F(OriginalSourceStoreTest, TheStoreLivesInTheLibraryDataFolder)
{
    EXPECT_EQ(storePath(), homePath(QStringLiteral("Videos/Corvantis/_library/Corvantis_origins.json")));
    settings().setDownloadFolderPath(homePath(QStringLiteral("Elsewhere")));
    EXPECT_EQ(storePath(), homePath(QStringLiteral("Elsewhere/_library/Corvantis_origins.json")));
}

TEST_F(OriginalSourceStoreTest, ASaveAppendsOneSyncedEventLine)
{
    OriginalSourceStore store{library()};
    store.setClockForTesting(fixedClock);
    ASSERT_TRUE(store.appendEvent(QStringLiteral("abc"), record(QStringLiteral("Night Train"))));
    ASSERT_TRUE(store.appendEvent(QStringLiteral("filename::a.jpg"), record(QStringLiteral("Gulls"), QStringLiteral("filename"))));

    const QList<QByteArray> lines = storeLines();
    // Two events and the empty entry after the last line feed.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty()) << "every line ends with a line feed";
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(first.value(QLatin1String("key")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(first.value(QLatin1String("ts")).toString(), QStringLiteral("2026-12-11T11:20:05Z"));
    // fromJson gives an optional, and an empty one never equals a record, so a failure to decode
    // fails here as well.
    EXPECT_EQ(OriginalSource::fromJson(first.value(QLatin1String("data")).toObject()),
              record(QStringLiteral("Night Train")));
    // The mask keeps the read, write and execute bits of owner, user, group and other. What must
    // remain is rw-r--r--, with the current user's bits reported beside the owner's.
    EXPECT_EQ(QFileInfo(storePath()).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    EXPECT_EQ(titleOf(store.lookup(QStringLiteral("abc"), std::nullopt)), QStringLiteral("Night Train"));
    // The reopened store has only the file to go by, so equal caches mean that the two appends
    // lost nothing on the way to disk.
    OriginalSourceStore reopened{library()};
    EXPECT_EQ(reopened.cache(), store.cache());
}

// The later line wins, whatever its time stamp says: two edits share a second, and the clock can
// go back between them.
TEST_F(OriginalSourceStoreTest, ReplayKeepsTheLaterLineOfEachKey)
{
    // The third line for "a" is stamped between the first two and still wins by its position. The
    // CRLF, the blank lines, the tab and the trailing space must not stop a line from being read.
    writeStore(eventLine(QStringLiteral("a"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("a first")) + '\n'
               + eventLine(QStringLiteral("a"), QStringLiteral("2026-01-02T10:00:00Z"), QStringLiteral("a newest")) + "\r\n"
               + eventLine(QStringLiteral("a"), QStringLiteral("2026-01-01T12:00:00Z"), QStringLiteral("a late but older")) + '\n'
               + "\n   \n"
               + eventLine(QStringLiteral("b"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("b first")) + '\n'
               + "\t" + eventLine(QStringLiteral("b"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("b same second")) + " \n");
    OriginalSourceStore store{library()};
    const QHash<QString, OriginalSource> cache = store.cache();
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(cache.value(QStringLiteral("a")).title, QStringLiteral("a late but older"));
    EXPECT_EQ(cache.value(QStringLiteral("b")).title, QStringLiteral("b same second"));
}

TEST_F(OriginalSourceStoreTest, CorruptLinesAreSkippedAndNothingElseIsLost)
{
    // Renaming a member keeps the line valid JSON, so this line and the next are refused for a
    // missing member and not for their syntax.
    QByteArray withoutTs = eventLine(QStringLiteral("x"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("x"));
    withoutTs.replace("\"ts\"", "\"when\"");
    QByteArray withoutAddedDate = eventLine(QStringLiteral("y"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("y"));
    withoutAddedDate.replace("\"addedDate\"", "\"added\"");
    QByteArray badUtf8 = eventLine(QStringLiteral("z"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("zz"));
    // The byte 0xff cannot occur in UTF-8. The title is "zz" while the key is "z", so the
    // replacement damages the title alone.
    badUtf8.replace("zz", "z\xff");
    // Four unusable lines stand between the two good ones, so reading must go on past a bad line.
    // The last event is cut to 40 bytes, which ends just after its added date, and has no line
    // feed.
    writeStore(eventLine(QStringLiteral("a"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("kept a")) + '\n'
               + "not json at all\n" + withoutTs + '\n' + withoutAddedDate + '\n' + badUtf8 + '\n'
               + eventLine(QStringLiteral("b"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("kept b")) + '\n'
               + eventLine(QStringLiteral("c"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("cut")).left(40));

    OriginalSourceStore store{library()};
    EXPECT_EQ(store.cache().keys().size(), 2);
    EXPECT_EQ(titleOf(store.lookup(QStringLiteral("a"), std::nullopt)), QStringLiteral("kept a"));
    EXPECT_EQ(titleOf(store.lookup(QStringLiteral("b"), std::nullopt)), QStringLiteral("kept b"));

    // The file ends in a line cut short by a crash: the next save starts a line of its own.
    ASSERT_TRUE(store.appendEvent(QStringLiteral("d"), record(QStringLiteral("after the crash"))));
    OriginalSourceStore reopened{library()};
    EXPECT_EQ(titleOf(reopened.lookup(QStringLiteral("d"), std::nullopt)), QStringLiteral("after the crash"));
    // The records are "a", "b" and "d". Had the save been joined to the cut line, "d" would have
    // been lost with it.
    EXPECT_EQ(reopened.cache().size(), 3);
}

TEST_F(OriginalSourceStoreTest, TheLatestEditStaysAfterAReloadWhateverTheClockSaid)
{
    struct ClockCase
    {
        const char *name;
        int secondsBetween; // from the first edit's clock to the second's
    };
    // With -3600 the second edit is stamped 10:20:05, an hour before the first at 11:20:05.
    // Sorting by time stamp would bring "first" back.
    for (const ClockCase &c : {ClockCase{"same second", 0}, ClockCase{"clock gone back", -3600}}) {
        SCOPED_TRACE(c.name);
        OriginalSourceStore store{library()};
        store.setClockForTesting(fixedClock);
        store.appendEvent(QStringLiteral("k"), record(QStringLiteral("first")));
        store.setClockForTesting([&c] { return fixedClock().addSecs(c.secondsBetween); });
        store.appendEvent(QStringLiteral("k"), record(QStringLiteral("second")));
        EXPECT_EQ(titleOf(store.lookup(QStringLiteral("k"), std::nullopt)), QStringLiteral("second"));
        // Until here the answer came from the cache as the saves left it. The load replays the
        // file, and the reopened store below does so without any earlier state.
        store.load();
        EXPECT_EQ(titleOf(store.lookup(QStringLiteral("k"), std::nullopt)), QStringLiteral("second"));
        OriginalSourceStore reopened{library()};
        EXPECT_EQ(titleOf(reopened.lookup(QStringLiteral("k"), std::nullopt)), QStringLiteral("second"));
        // The next case must begin without this case's lines.
        QFile::remove(storePath());
    }
}

// A look-up tries the id as a key, then the name with the "filename::" prefix, then the bare name,
// and the first hit wins. Both forms of a.mp4 are stored to show the order, while b.mp4 has the
// bare form alone.
TEST_F(OriginalSourceStoreTest, LookUps)
{
    OriginalSourceStore store{library()};
    store.appendEvent(QStringLiteral("vid"), record(QStringLiteral("by id")));
    store.appendEvent(QStringLiteral("filename::a.mp4"), record(QStringLiteral("prefixed a"), QStringLiteral("filename")));
    // Stored under a bare file name with the key type video_id: look-ups go by the key text and
    // not by the key type in the record.
    store.appendEvent(QStringLiteral("a.mp4"), record(QStringLiteral("bare a")));
    store.appendEvent(QStringLiteral("b.mp4"), record(QStringLiteral("bare b")));

    const struct
    {
        const char *what;
        std::optional<QString> videoId;
        std::optional<QString> filename;
        QString expected;
    } cases[] = {
        {"id found", QStringLiteral("vid"), QStringLiteral("a.mp4"), QStringLiteral("by id")},
        {"prefixed name before bare name", std::nullopt, QStringLiteral("a.mp4"), QStringLiteral("prefixed a")},
        {"bare name", std::nullopt, QStringLiteral("b.mp4"), QStringLiteral("bare b")},
        {"unknown id falls back to the name", QStringLiteral("other"), QStringLiteral("b.mp4"), QStringLiteral("bare b")},
        {"empty id is looked up as it is", QString(), QStringLiteral("b.mp4"), QStringLiteral("bare b")},
        {"unknown id and name", QStringLiteral("other"), QStringLiteral("c.mp4"), QStringLiteral("<none>")},
        {"unknown id, no name", QStringLiteral("other"), std::nullopt, QStringLiteral("<none>")},
        {"neither", std::nullopt, std::nullopt, QStringLiteral("<none>")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(titleOf(store.lookup(c.videoId, c.filename)), c.expected) << c.what;
    // The search by name alone prefers the prefixed key in the same way.
    EXPECT_EQ(titleOf(store.lookupFilename(QStringLiteral("a.mp4"))), QStringLiteral("prefixed a"));
}

// A delete takes out the key's events alone: a line it cannot read (a newer version's event,
// one damaged elsewhere) stays as it stands.
TEST_F(OriginalSourceStoreTest, DeleteRewritesWithoutTheKeyAndKeepsWhatItCannotRead)
{
    const QByteArray a1 = eventLine(QStringLiteral("a"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("a old"));
    const QByteArray a2 = eventLine(QStringLiteral("a"), QStringLiteral("2026-01-02T10:00:00Z"), QStringLiteral("a new"));
    const QByteArray b1 = eventLine(QStringLiteral("b"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("b"));
    // The key "ab" contains both of the other keys, so a delete that matched part of a key or
    // searched the raw text would take this line too.
    const QByteArray ab = eventLine(QStringLiteral("ab"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("ab"));
    // Valid JSON that names key "b" but carries no data member, so it does not count as an event
    // of "b" and must outlive the delete of "b".
    const QByteArray newer = R"({"key":"b","ts":"2026-01-03T10:00:00Z","op":"move","to":"c"})";
    // The CRLF after the first line and the two spaces before a2 are there to be trimmed: the
    // rewritten file has its readable lines bare, each with a single line feed.
    writeStore(a1 + "\r\n" + b1 + "\n{broken\n" + "  " + a2 + '\n' + newer + '\n' + ab + '\n');
    QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Taken before the delete, because the rewrite must leave the file with the permissions it
    // had.
    const QFileDevice::Permissions before = QFileInfo(storePath()).permissions();

    OriginalSourceStore store{library()};
    store.deleteKey(QStringLiteral("b"));
    // Only b1 is gone. The other lines keep their order, and a1 stays although a2 replaces it on
    // replay: a delete does not compact the history of other keys.
    EXPECT_EQ(readFile(storePath()), a1 + "\n{broken\n" + a2 + '\n' + newer + '\n' + ab + '\n');
    EXPECT_EQ(QFileInfo(storePath()).permissions(), before);
    EXPECT_FALSE(store.lookup(QStringLiteral("b"), std::nullopt));
    EXPECT_EQ(titleOf(store.lookup(QStringLiteral("a"), std::nullopt)), QStringLiteral("a new"));

    // Both events of "a" go in one call. With "ab" deleted as well, no readable event is left, yet
    // the file stays because it still holds the two lines that were not understood.
    store.deleteKey(QStringLiteral("a"));
    store.deleteKey(QStringLiteral("ab"));
    EXPECT_EQ(readFile(storePath()), "{broken\n" + newer + '\n');
    EXPECT_TRUE(QFileInfo::exists(storePath()));
    EXPECT_TRUE(store.cache().isEmpty());
}

// With no file there is nothing to rewrite, but the key must still leave the cache, and the delete
// must not create an empty store.
TEST_F(OriginalSourceStoreTest, DeleteWithoutAFileStillForgetsTheKey)
{
    OriginalSourceStore store{library()};
    store.appendEvent(QStringLiteral("k"), record(QStringLiteral("t")));
    QFile::remove(storePath());
    store.deleteKey(QStringLiteral("k"));
    EXPECT_TRUE(store.cache().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(storePath()));
}

TEST_F(OriginalSourceStoreTest, ASaveThatCannotBeWrittenChangesNothing)
{
    // The library's data folder is a file, so the store cannot be created.
    writeFile(library().dataFolder(), "not a folder");
    OriginalSourceStore store{library()};
    // The failed write is reported as false and the record stays out of the cache, so memory never
    // shows a save that the disk does not have.
    EXPECT_FALSE(store.appendEvent(QStringLiteral("k"), record(QStringLiteral("t"))));
    EXPECT_TRUE(store.cache().isEmpty());
}

TEST_F(OriginalSourceStoreTest, LoadFollowsTheLibraryFolder)
{
    // A store keeps the records of the folder it last loaded. After the setting changes, load()
    // reads the new path, and a missing file there means no records, not the old ones.
    OriginalSourceStore store{library()};
    store.appendEvent(QStringLiteral("k"), record(QStringLiteral("old library")));

    settings().setDownloadFolderPath(homePath(QStringLiteral("New library")));
    store.load();
    EXPECT_TRUE(store.cache().isEmpty());

    // storePath() already points into the new library here, so this creates the new library's file
    // and leaves the old one untouched.
    writeStore(eventLine(QStringLiteral("n"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("new")) + '\n');
    store.load();
    EXPECT_EQ(store.cache().keys(), QStringList{QStringLiteral("n")});
}

// The older layout is one JSON object with the records under "sources". Loading it turns the file
// into event lines, one for each record.
TEST_F(OriginalSourceStoreTest, TheLegacyWholeFileIsMigratedInPlace)
{
    writeStore(R"({
  "_version" : 2,
  "sources" : {
    "abc" : {"keyType": "video_id", "sourceType": "photo", "title": "Gulls", "addedDate": "2024-05-01 10:00"},
    "filename::a.jpg" : {"keyType": "filename", "sourceType": "film_tv", "title": "Night Train",
                         "year": "1989", "addedDate": "2024-05-01 10:01"}
  }
})");
    OriginalSourceStore store{library()};
    const QHash<QString, OriginalSource> migrated = store.cache();
    ASSERT_EQ(migrated.size(), 2);
    // The stored category "photo" is read as Stock during the migration.
    EXPECT_EQ(migrated.value(QStringLiteral("abc")).sourceType, SourceCategory::Stock);
    EXPECT_EQ(migrated.value(QStringLiteral("filename::a.jpg")).year, QStringLiteral("1989"));

    const QList<QByteArray> lines = storeLines();
    ASSERT_EQ(lines.size(), 3);
    // The store runs on the real clock here, so the test checks the form of the stamp and not its
    // value. The second line must carry the same stamp as the first.
    const QString ts = QJsonDocument::fromJson(lines[0]).object().value(QLatin1String("ts")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")).match(ts).hasMatch()) << ts.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value(QLatin1String("ts")).toString(), ts);

    OriginalSourceStore reopened{library()};
    EXPECT_EQ(reopened.cache(), migrated);
}

TEST_F(OriginalSourceStoreTest, ALegacyFileThatDoesNotDecodeIsLeftAlone)
{
    // The one record has no addedDate, which decoding requires. The file must then keep its exact
    // bytes, since a rewrite would drop a record that could not be read.
    const QByteArray legacy = R"({"sources": {"abc": {"keyType": "video_id", "sourceType": "film_tv", "title": "No date"}}})";
    writeStore(legacy);
    OriginalSourceStore store{library()};
    EXPECT_TRUE(store.cache().isEmpty());
    EXPECT_EQ(readFile(storePath()), legacy);
}

TEST_F(OriginalSourceStoreTest, AnEventStoreThatMentionsSourcesIsStillReplayed)
{
    // The quoted word "sources" appears here as a key and a title, not as a top-level member, so a
    // plain text search for it would take this event file for the older layout.
    writeStore(eventLine(QStringLiteral("sources"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("sources")) + '\n');
    OriginalSourceStore store{library()};
    EXPECT_EQ(titleOf(store.lookup(QStringLiteral("sources"), std::nullopt)), QStringLiteral("sources"));
}

TEST_F(OriginalSourceStoreTest, ConflictCopiesAreMergedArchivedAndReloaded)
{
    const QString synced = homePath(QStringLiteral("Synced library"));
    settings().setDownloadFolderPath(synced);
    const QString data = synced + QStringLiteral("/_library/");
    // Time stamps decide here, unlike in replay. The target's "a" of 2 January beats the copy's of
    // 1 January, and the copy's "b" of 3 January beats the target's of 1 January.
    writeFile(data + QStringLiteral("Corvantis_origins.json"),
              eventLine(QStringLiteral("a"), QStringLiteral("2026-01-02T10:00:00Z"), QStringLiteral("a here")) + '\n'
                  + eventLine(QStringLiteral("b"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("b here")));
    writeFile(data + QStringLiteral("Corvantis_origins 2.json"),
              "  " + eventLine(QStringLiteral("a"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("a older there")) + "\r\n"
                  + "garbage line\n\n"
                  + eventLine(QStringLiteral("b"), QStringLiteral("2026-01-03T10:00:00Z"), QStringLiteral("b newer there")) + '\n');
    writeFile(data + QStringLiteral("Corvantis_origins (conflicted copy).json"),
              eventLine(QStringLiteral("c"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("c there")) + '\n');
    const QByteArray untouched = "not merged\n";
    // This name starts like a conflict copy but does not end in .json, and other.json has another
    // stem. Both must stay where they are.
    writeFile(data + QStringLiteral("Corvantis_origins 3.json.bak"), untouched);
    writeFile(data + QStringLiteral("other.json"), untouched);
    // A copy of this name was archived by an earlier merge; it is never overwritten.
    writeFile(data + QStringLiteral("_conflicts/Corvantis_origins 2.json"), untouched);

    OriginalSourceStore store{library()};
    store.mergeConflictCopies(synced);

    const QHash<QString, OriginalSource> cache = store.cache();
    EXPECT_EQ(cache.size(), 3);
    EXPECT_EQ(cache.value(QStringLiteral("a")).title, QStringLiteral("a here"));
    EXPECT_EQ(cache.value(QStringLiteral("b")).title, QStringLiteral("b newer there"));
    EXPECT_EQ(cache.value(QStringLiteral("c")).title, QStringLiteral("c there"));

    QDir folder(data);
    QStringList left = folder.entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("Corvantis_origins 3.json.bak"), QStringLiteral("Corvantis_origins.json"),
                                 QStringLiteral("other.json")}));
    QDir archive(data + QStringLiteral("_conflicts"));
    // The archive already held "Corvantis_origins 2.json", so the newly merged copy of that name
    // gets " (2)" before its extension.
    EXPECT_EQ(archive.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Corvantis_origins (conflicted copy).json"),
                           QStringLiteral("Corvantis_origins 2 (2).json"), QStringLiteral("Corvantis_origins 2.json")}));
    EXPECT_EQ(readFile(archive.filePath(QStringLiteral("Corvantis_origins 2.json"))), untouched);
    EXPECT_EQ(readFile(data + QStringLiteral("other.json")), untouched);

    // The target's last line had no line feed; merged lines still start on lines of their own. A
    // copy's older event of a key is not appended: as the later line it would undo the newer edit.
    int events = 0;
    for (const QByteArray &line : storeLines())
        events += QJsonDocument::fromJson(line).isObject() ? 1 : 0;
    // The target's own "a" and "b", the newer "b" and the new "c". The older "a" would make five,
    // and two events joined on one line would make fewer.
    EXPECT_EQ(events, 4);
    // The cache was right after the merge, but a replay goes by position, so the file is read
    // again to show that the lines were appended in an order that gives the same result.
    store.load();
    EXPECT_EQ(store.cache().value(QStringLiteral("a")).title, QStringLiteral("a here"));
}

TEST_F(OriginalSourceStoreTest, AMergeWithoutCopiesDoesNotReload)
{
    OriginalSourceStore store{library()};
    ASSERT_TRUE(store.cache().isEmpty()); // loaded before the file goes, as the merge finds it
    store.appendEvent(QStringLiteral("k"), record(QStringLiteral("cached")));
    QFile::remove(storePath());
    // With the file gone, a reload would empty the cache. Finding the record afterwards shows that
    // a merge with no copies leaves the cache as it was.
    store.mergeConflictCopies(library().folder());
    EXPECT_EQ(titleOf(store.lookup(QStringLiteral("k"), std::nullopt)), QStringLiteral("cached"));
}

// Eight threads save 50 keys apiece. No two saves share a key, so one lost save would bring the
// count below 400.
TEST_F(OriginalSourceStoreTest, SavesFromManyThreadsAreAllKeptWhole)
{
    OriginalSourceStore store{library()};
    const int threads = 8;
    const int perThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. Two
        // threads with the same number would write the same keys.
        workers.emplace_back([&store, t] {
            for (int i = 0; i < perThread; ++i) {
                store.appendEvent(QStringLiteral("k%1-%2").arg(t).arg(i), record(QStringLiteral("t")));
                // Reads are mixed in so that look-ups run while other threads change the cache.
                store.lookup(QStringLiteral("k0-0"), QStringLiteral("x"));
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(store.cache().size(), threads * perThread);
    OriginalSourceStore reopened{library()};
    EXPECT_EQ(reopened.cache().size(), threads * perThread);
    // 400 lines and the empty last entry make 401. Together with the reopened count, this rules
    // out lines that were split or run together.
    EXPECT_EQ(storeLines().size(), threads * perThread + 1);
}

TEST_F(OriginalSourceStoreTest, ChangesMadeWhileALoadRunsAreKeptOverWhatItRead)
{
    // The load reads the file before the changes (held between its read and taking it in), or
    // after them (kept from the file by its lock, which the changes take on this thread).
    enum class Read { BeforeTheChanges, AfterTheChanges };
    for (const Read read : {Read::BeforeTheChanges, Read::AfterTheChanges}) {
        SCOPED_TRACE(int(read));
        QFile::remove(storePath());
        writeStore(eventLine(QStringLiteral("kept"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("old")) + '\n'
                   + eventLine(QStringLiteral("edited"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("old")) + '\n'
                   + eventLine(QStringLiteral("deleted"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("old")) + '\n');
        HeldStoreLoad held;
        OriginalSourceStore store{library()};
        // Asking for the cache completes the first load, so the load started below is a reload
        // over records already in memory.
        ASSERT_EQ(store.cache().size(), 3);
        std::optional<FileLock> fileLock;
        if (read == Read::BeforeTheChanges) {
            held.hold(store);
            store.loadInBackground();
            held.waitUntilRead();
        } else {
            // This thread owns the lock, so the load has to wait while the saves below still get
            // through. The lock must therefore let its owning thread take it again.
            fileLock.emplace(storePath());
            store.loadInBackground();
        }
        // A reload under way counts as not loaded, even though the records of the first load were
        // there before it.
        EXPECT_FALSE(store.isLoaded());
        // The load cannot finish before the releases below, so these calls must succeed without
        // waiting for it. If they waited, the test would hang here.
        EXPECT_TRUE(store.appendEvent(QStringLiteral("added"), record(QStringLiteral("new"))));
        EXPECT_TRUE(store.appendEvent(QStringLiteral("edited"), record(QStringLiteral("new"))));
        EXPECT_TRUE(store.deleteKey(QStringLiteral("deleted")));
        // In the first case the optional is empty and reset() does nothing. In the second it frees
        // the file, and the load then reads what the changes left.
        fileLock.reset();
        held.release();

        const auto titles = [](const QHash<QString, OriginalSource> &records) {
            QMap<QString, QString> titles;
            for (auto it = records.cbegin(); it != records.cend(); ++it)
                titles.insert(it.key(), it->title);
            return titles;
        };
        // A load that read the old file still holds "deleted" and the old "edited" and lacks
        // "added". The changes made meanwhile must be laid over it, or the delete would be undone.
        const QMap<QString, QString> expected{{QStringLiteral("kept"), QStringLiteral("old")},
                                              {QStringLiteral("edited"), QStringLiteral("new")},
                                              {QStringLiteral("added"), QStringLiteral("new")}};
        EXPECT_EQ(titles(store.cache()), expected);
        EXPECT_TRUE(store.isLoaded());
        // A fresh store checks the file by itself, so the cache cannot be right by its own
        // bookkeeping alone.
        EXPECT_EQ(titles(OriginalSourceStore(library()).cache()), expected);
    }
}

TEST_F(OriginalSourceStoreTest, ALookUpDuringALoadGetsWhatTheLoadRead)
{
    OriginalSourceStore store{library()};
    ASSERT_TRUE(store.appendEvent(QStringLiteral("k"), record(QStringLiteral("ours"))));
    ASSERT_EQ(titleOf(store.lookup(QStringLiteral("k"), std::nullopt)), QStringLiteral("ours"));
    // Another copy of the application changed the record; the reload that follows is held.
    ASSERT_TRUE(OriginalSourceStore(library()).appendEvent(QStringLiteral("k"), record(QStringLiteral("theirs"))));
    HeldStoreLoad held;
    held.hold(store);
    store.loadInBackground();
    held.waitUntilRead();
    // Taken while the load is held, so it must still be pending here. It is checked again once the
    // look-up has returned.
    const QFuture<void> loaded = store.whenLoaded();
    EXPECT_FALSE(loaded.isFinished());
    // The look-up runs on its own thread because it may block until the load ends, and this thread
    // has to release it. If it starts before the release, it must wait and not answer "ours" from
    // the old cache.
    std::future<QString> lookedUp = std::async(std::launch::async, [&store] {
        return titleOf(store.lookup(QStringLiteral("k"), std::nullopt));
    });
    held.release();
    EXPECT_EQ(lookedUp.get(), QStringLiteral("theirs"));
    EXPECT_TRUE(loaded.isFinished());
}

// The held load has read "ours" by the time the file changes. When it finishes after the newer
// load, its outdated records must be dropped and not put in place of "theirs".
TEST_F(OriginalSourceStoreTest, ALaterLoadWinsOverAnEarlierOneStillUnderWay)
{
    OriginalSourceStore store{library()};
    ASSERT_TRUE(store.appendEvent(QStringLiteral("k"), record(QStringLiteral("ours"))));
    ASSERT_EQ(titleOf(store.lookup(QStringLiteral("k"), std::nullopt)), QStringLiteral("ours"));
    HeldStoreLoad held;
    held.hold(store);
    store.loadInBackground();
    held.waitUntilRead();
    // Another copy changes the record after the held load read the file; a reload follows.
    ASSERT_TRUE(OriginalSourceStore(library()).appendEvent(QStringLiteral("k"), record(QStringLiteral("theirs"))));
    store.load();
    EXPECT_EQ(titleOf(store.lookup(QStringLiteral("k"), std::nullopt)), QStringLiteral("theirs"));
    held.release();
    // Without this wait the last check could run before the released load had finished, and would
    // pass without testing anything.
    WorkPool::waitForDone();
    EXPECT_EQ(titleOf(store.lookup(QStringLiteral("k"), std::nullopt)), QStringLiteral("theirs"));
}

TEST_F(OriginalSourceStoreTest, ASaveBeforeTheLegacyFileIsMigratedKeepsBoth)
{
    writeStore(R"({"_version": 2, "sources": {"abc": {"keyType": "video_id", "sourceType": "photo", "title": "Gulls", "addedDate": "2024-05-01 10:00"}}})");
    // Locked before the store exists, so no other thread can migrate the file first. The save on
    // this thread still gets in and appends to a file in the older layout.
    std::optional<FileLock> fileLock(std::in_place, storePath());
    OriginalSourceStore store{library()};
    ASSERT_TRUE(store.appendEvent(QStringLiteral("new"), record(QStringLiteral("saved first"))));
    fileLock.reset();

    // The first cache comes from the store that made the save, and asking for it waits for the
    // load. The second is read afresh from the file that this leaves.
    for (const QHash<QString, OriginalSource> &records : {store.cache(), OriginalSourceStore(library()).cache()}) {
        EXPECT_EQ(records.value(QStringLiteral("abc")).title, QStringLiteral("Gulls"));
        EXPECT_EQ(records.value(QStringLiteral("new")).title, QStringLiteral("saved first"));
    }
    const QList<QByteArray> lines = storeLines();
    // The older text ended without a line feed. Two lines and the empty last entry, with a first
    // line that parses, show that the saved event was not joined to it.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(QJsonDocument::fromJson(lines[0]).isObject());
}
