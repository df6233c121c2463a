#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"

#include "core/base/Paths.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

class HistoryEntriesTest : public TempHomeTest
{
protected:
    void writeLog(const QByteArray &text) const
    {
        writeFile(library().dataFolder() + QStringLiteral("/Corvantis_downloads.csv"), text);
    }

    static QStringList filenames(const EntryStore &entries)
    {
        QStringList names;
        for (const HistoryEntry &entry : entries)
            names.append(entry.filename);
        return names;
    }
};

const QByteArray kHeader =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";

} // namespace

TEST_F(HistoryEntriesTest, ReadsQuotedAndLegacyRowsNewestFirst)
{
    writeLog(kHeader
             // Written by the quoting rule: commas and doubled quotes inside quoted fields.
             + "2024-01-01 10:00,\"ann,b\",\"Ann, Inc\",\"She said \"\"hi\"\"\","
               "\"https://www.youtube.com/watch?v=abc\",20240101,abc,\"'@ann - hi [abc].mp4\","
               "\"  Project, One \",  cafe  \n"
             // Written by the older rule: nothing quoted.
             + "2024-01-02 11:00,bob,Bob,Plain title,https://vimeo.com/123,20240102,v123,"
               "'report.mp4,'=label,\n"
             + "\n   \n"
             + "2024-01-03 12:00,short,row,with,only,seven,fields\n"
             + "2024-01-04 13:00,eve,Eve,Eight fields,https://x.com/eve/status/9,NA,e9,'=sum.mp4\r\n"
             + "2024-01-05 14:00,dan,Dan,Extra,https://dan.example.org/v,NA,d1,dan.mp4,tag,sha,"
               "eleven\n"
             // The older rule left a comma in the handle and the label unquoted.
             + "2024-01-06 09:00,fay,jr,\"Fay\",\"T\",\"https://fay.example/v\",NA,f6,\"fay.mp4\","
               "my,label,beef\n");

    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(filenames(entries),
              QStringList({QStringLiteral("fay.mp4"), QStringLiteral("dan.mp4"), QStringLiteral("=sum.mp4"), QStringLiteral("'report.mp4"), QStringLiteral("@ann - hi [abc].mp4")}));

    const HistoryEntry split = entries.first();
    EXPECT_EQ(split.username, QStringLiteral("fay,jr"));
    EXPECT_EQ(split.videoId, QStringLiteral("f6"));
    EXPECT_EQ(split.projectTag, QStringLiteral("my,label"));
    EXPECT_EQ(split.sha256, QStringLiteral("beef"));

    const HistoryEntry quoted = entries.at(4);
    EXPECT_EQ(quoted.date, QStringLiteral("2024-01-01 10:00"));
    EXPECT_EQ(quoted.username, QStringLiteral("ann,b"));
    EXPECT_EQ(quoted.displayName, QStringLiteral("Ann, Inc"));
    EXPECT_EQ(quoted.title, QStringLiteral("She said \"hi\""));
    EXPECT_EQ(quoted.url, QStringLiteral("https://www.youtube.com/watch?v=abc"));
    EXPECT_EQ(quoted.uploadDate, QStringLiteral("20240101"));
    EXPECT_EQ(quoted.videoId, QStringLiteral("abc"));
    EXPECT_EQ(quoted.platform, QStringLiteral("YouTube"));
    EXPECT_EQ(quoted.projectTag, QStringLiteral("Project, One"));
    EXPECT_EQ(quoted.sha256, QStringLiteral("cafe"));

    const HistoryEntry legacy = entries.at(3);
    EXPECT_EQ(legacy.title, QStringLiteral("Plain title"));
    EXPECT_EQ(legacy.platform, QStringLiteral("Vimeo"));
    EXPECT_EQ(legacy.projectTag, QStringLiteral("=label")) << "the label loses the guard too";
    EXPECT_EQ(legacy.sha256, QStringLiteral(""));

    const HistoryEntry eight = entries.at(2);
    EXPECT_EQ(eight.platform, QStringLiteral("X/Twitter"));
    EXPECT_EQ(eight.projectTag, QStringLiteral(""));
    EXPECT_EQ(eight.sha256, QStringLiteral(""));

    EXPECT_EQ(entries.at(1).sha256, QStringLiteral("sha")) << "fields past the tenth are ignored";
    EXPECT_EQ(entries.at(1).platform, QStringLiteral("Dan"));
    EXPECT_NE(entries.at(1).id, entries.at(2).id);
}

TEST_F(HistoryEntriesTest, HeaderAndMissingLog)
{
    EXPECT_TRUE(HistoryEntries::loadEntriesFrom(library().logPath()).isEmpty()) << "no log";

    writeLog(kHeader);
    EXPECT_TRUE(HistoryEntries::loadEntriesFrom(library().logPath()).isEmpty());

    // Without a header the first row is data; a later "download_date" row is data too.
    writeLog("2024-01-01 10:00,a,A,T,https://a.example/x,NA,id1,a.mp4,,\n"
             "download_date,b,B,T,https://b.example/x,NA,id2,b.mp4,,\n");
    EXPECT_EQ(filenames(HistoryEntries::loadEntriesFrom(library().logPath())), QStringList({QStringLiteral("b.mp4"), QStringLiteral("a.mp4")}));
}

TEST_F(HistoryEntriesTest, IdsAreNewOnEveryLoad)
{
    writeLog(kHeader + "2024-01-01 10:00,a,A,T,https://a.example/x,NA,id1,a.mp4,,\n");
    EXPECT_NE(HistoryEntries::loadEntriesFrom(library().logPath()).at(0).id, HistoryEntries::loadEntriesFrom(library().logPath()).at(0).id);
}

TEST_F(HistoryEntriesTest, DemoEntriesBypassTheLog)
{
    writeLog(kHeader + "2024-01-01 10:00,a,A,T,https://a.example/x,NA,id1,a.mp4,,\n");
    HistoryEntry demo;
    demo.filename = QStringLiteral("demo.mp4");
    const EntryStore entries = HistoryEntries::loadEntries(library().logPath(), QList<HistoryEntry>{demo});
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0).id, demo.id);
    EXPECT_TRUE(HistoryEntries::loadEntries(library().logPath(), QList<HistoryEntry>{}).isEmpty());
}

TEST_F(HistoryEntriesTest, RowsOfTheSameFileFold)
{
    const QString uuid1 = QStringLiteral("0B5E2C1A-3F4D-4E5F-8A9B-1C2D3E4F5A6B");
    const QString uuid2 = QStringLiteral("0b5e2c1a-3f4d-4e5f-8a9b-1c2d3e4f5a6c");
    const auto row = [](const QString &id, const QString &name, const QString &title) {
        return QStringLiteral("2024-01-01 10:00,u,U,%1,https://a.example/x,NA,%2,%3,,\n")
            .arg(title, id, name)
            .toUtf8();
    };
    struct Case
    {
        const char *what;
        QByteArray rows;
        QStringList titlesNewestFirst;
    };
    const Case cases[] = {
        {"platform ids: the earlier row stays",
         row(QStringLiteral("id1"), QStringLiteral("a.mp4"), QStringLiteral("first")) + row(QStringLiteral("id2"), QStringLiteral("a.mp4"), QStringLiteral("second")), {QStringLiteral("first")}},
        {"a later UUID row replaces a platform-id row",
         row(QStringLiteral("id1"), QStringLiteral("a.mp4"), QStringLiteral("first")) + row(uuid1, QStringLiteral("a.mp4"), QStringLiteral("second")), {QStringLiteral("second")}},
        {"a later platform-id row never replaces a UUID row",
         row(uuid1, QStringLiteral("a.mp4"), QStringLiteral("first")) + row(QStringLiteral("id1"), QStringLiteral("a.mp4"), QStringLiteral("second")), {QStringLiteral("first")}},
        {"two UUID rows both stay",
         row(uuid1, QStringLiteral("a.mp4"), QStringLiteral("first")) + row(uuid2, QStringLiteral("a.mp4"), QStringLiteral("second")), {QStringLiteral("second"), QStringLiteral("first")}},
        {"a braced or short UUID is not a UUID",
         row(QStringLiteral("id1"), QStringLiteral("a.mp4"), QStringLiteral("first")) + row(QStringLiteral("{") + uuid1 + QStringLiteral("}"), QStringLiteral("a.mp4"), QStringLiteral("second"))
             + row(uuid1.left(35), QStringLiteral("a.mp4"), QStringLiteral("third")),
         {QStringLiteral("first")}},
        {"empty file names never fold",
         row(QStringLiteral("id1"), QStringLiteral(""), QStringLiteral("first")) + row(QStringLiteral("id1"), QStringLiteral(""), QStringLiteral("second")) + row(QStringLiteral("id2"), QStringLiteral(""), QStringLiteral("third")),
         {QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}},
        {"the guard is removed before names are compared",
         row(QStringLiteral("id1"), QStringLiteral("'@a.mp4"), QStringLiteral("first")) + row(QStringLiteral("id2"), QStringLiteral("@a.mp4"), QStringLiteral("second")), {QStringLiteral("first")}},
        {"other files keep their place",
         row(QStringLiteral("id1"), QStringLiteral("a.mp4"), QStringLiteral("first")) + row(QStringLiteral("id2"), QStringLiteral("b.mp4"), QStringLiteral("second"))
             + row(uuid1, QStringLiteral("a.mp4"), QStringLiteral("third")),
         {QStringLiteral("third"), QStringLiteral("second")}},
    };
    for (const Case &c : cases) {
        writeLog(kHeader + c.rows);
        QStringList titles;
        for (const HistoryEntry &entry : HistoryEntries::loadEntriesFrom(library().logPath()))
            titles.append(entry.title);
        EXPECT_EQ(titles, c.titlesNewestFirst) << c.what;
    }
}

TEST_F(HistoryEntriesTest, FileNameGuard)
{
    const QStringList stored = {QStringLiteral("'=a.mp4"), QStringLiteral("'+a.mp4"), QStringLiteral("'-a.mp4"), QStringLiteral("'@handle - title [id].mp4"),
                                QStringLiteral("'report.mp4"), QStringLiteral("'"), QStringLiteral("''@a.mp4"), QStringLiteral("=raw.mp4")};
    const QStringList shown = {QStringLiteral("=a.mp4"), QStringLiteral("+a.mp4"), QStringLiteral("-a.mp4"), QStringLiteral("@handle - title [id].mp4"),
                               QStringLiteral("'report.mp4"), QStringLiteral("'"), QStringLiteral("''@a.mp4"), QStringLiteral("=raw.mp4")};
    QByteArray log = kHeader;
    for (int i = 0; i < stored.size(); ++i)
        log += QStringLiteral("d,u,U,T,https://a.example/x,NA,id%1,\"%2\",,\n").arg(i).arg(stored.at(i)).toUtf8();
    writeLog(log);
    QStringList expected = shown;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(filenames(HistoryEntries::loadEntriesFrom(library().logPath())), expected);
}

TEST_F(HistoryEntriesTest, TextGuardComesOffNamesTitlesAndLabels)
{
    // As the logger writes a display name "@name", a title "=SUM(A1)" and a label "-cut".
    writeLog(kHeader
             + "2024-01-01 10:00,'@name,'@name,'=SUM(A1),https://a.example/x,NA,-abc,a.mp4,'-cut,\n"
               "2024-01-02 10:00,u,'plain,''@twice,https://a.example/y,NA,id2,b.mp4,'+,\n");
    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(1).displayName, QStringLiteral("@name"));
    EXPECT_EQ(entries.at(1).title, QStringLiteral("=SUM(A1)"));
    EXPECT_EQ(entries.at(1).projectTag, QStringLiteral("-cut"));
    EXPECT_EQ(entries.at(1).videoId, QStringLiteral("-abc"));
    // Only an apostrophe before one of the four formula characters is the guard's.
    EXPECT_EQ(entries.at(0).displayName, QStringLiteral("'plain"));
    EXPECT_EQ(entries.at(0).title, QStringLiteral("''@twice"));
    EXPECT_EQ(entries.at(0).projectTag, QStringLiteral("+"));
}

// A reader keeps the platforms of the sites it met in room of a fixed size: with far more sites
// than that room holds, met and met again in between others, each row still shows its own
// address's platform.
TEST_F(HistoryEntriesTest, EveryRowsPlatformIsItsOwnAmongThousandsOfSites)
{
    constexpr int kSites = 9000;
    constexpr int kRows = 30000;
    const char *const branded[] = {"https://www.youtube.com/watch?v=", "https://x.com/u/status/",
                                   "https://www.nbcnews.com/news/", "wapo-clip-", "https://Clips.Example.org/v/"};
    QByteArray log = kHeader;
    QStringList urls;
    for (int i = 0; i < kRows; ++i) {
        // Sites in a stride that meets each again only after thousands of others.
        const QByteArray url = i % 7 == 0 ? QByteArray(branded[(i / 7) % std::size(branded)]) + QByteArray::number(i)
                                          : "https://site" + QByteArray::number((i * 7919) % kSites)
                                                + ".example.org/v/" + QByteArray::number(i);
        urls.prepend(QString::fromUtf8(url));
        log += "2024-01-01 10:00,u,U,T," + url + ",NA,id" + QByteArray::number(i) + ",f" + QByteArray::number(i)
            + ".mp4,,\n";
    }
    writeLog(log);
    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    ASSERT_EQ(entries.size(), kRows);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries.text(i, EntryStore::Field::Url), urls.at(i));
        ASSERT_EQ(entries.text(i, EntryStore::Field::Platform), HistoryEntries::derivePlatform(urls.at(i))) << urls.at(i).toStdString();
    }
}

TEST(HistoryPlatform, DerivedFromTheAddress)
{
    const std::pair<const char *, const char *> cases[] = {
        {"https://www.youtube.com/watch?v=abc", "YouTube"},
        {"https://WWW.TikTok.COM/@a/video/1", "TikTok"},
        {"https://Clips.Example.org/v", "Clips"},
        {"https://edition.cnn.com/video/x", "CNN"},
        {"https://www.nbcnews.com/news/x", "NBC News"},
        // No brand for the whole host, but it holds keys: the longest decides.
        {"https://nbcnewsclips.example.com/v/1", "NBC News"},
        {"https://abcnews.go.com/x", "ABC News"},
        {"https://twitter.com/u/status/1", "X/Twitter"},
        {"https://mobile.twitter.com/u/status/1", "X/Twitter"},
        {"https://x.com/u/status/1", "X/Twitter"},
        {"https://www.x.com/u/status/1", "X/Twitter"},
        {"https://www.clips.example.org/v", "Clips"},
        {"http://streamable.com/abc", "Streamable"},
        {"wapo-clip", "Washington Post"},
        {"see WaPo archive", "Washington Post"},
        {"", "Other"},
        {"not an address", "Other"},
        {"HTTPS://www.youtube.com/watch?v=abc", "Other"},
        {"ftp://files.example.com/a.mp4", "Other"},
        {"http://", "Other"},
        {"httpfoo", "Other"},
    };
    for (const auto &[url, platform] : cases)
        EXPECT_EQ(HistoryEntries::derivePlatform(QString::fromUtf8(url)), QString::fromUtf8(platform)) << url;
}

TEST(HistoryEntryIds, KeptOnlyWhenRowsWereAddedAtTheTop)
{
    const auto row = [](const char *title) {
        const QString name = QString::fromLatin1(title);
        return HistoryEntries::entryFromRow({.downloadDate = QStringLiteral("2024-01-01 10:00"),
                                             .row = {.handle = QStringLiteral("ann"),
                                                     .displayName = QStringLiteral("Ann"),
                                                     .title = name,
                                                     .url = QStringLiteral("https://example.com/") + name,
                                                     .uploadDate = QStringLiteral("20240101"),
                                                     .videoId = name,
                                                     .filename = name + QStringLiteral(".mp4")},
                                             .fieldCount = 8});
    };
    const EntryStore previous{row("b"), row("a")};
    struct Case
    {
        const char *name;
        QList<HistoryEntry> fresh;
        bool kept;
    };
    const Case cases[] = {
        {"the same rows", {row("b"), row("a")}, true},
        {"a row added at the top", {row("c"), row("b"), row("a")}, true},
        {"a row removed", {row("b")}, false},
        {"a row changed", {row("c"), row("a")}, false},
        {"a row added below", {row("b"), row("a"), row("c")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EntryStore fresh = c.fresh;
        ASSERT_EQ(HistoryEntries::keepIds(fresh, previous), c.kept);
        const qsizetype added = fresh.size() - previous.size();
        for (qsizetype i = 0; c.kept && i < previous.size(); ++i)
            EXPECT_EQ(fresh.at(added + i).id, previous.at(i).id);
        if (!c.kept) {
            for (qsizetype i = 0; i < fresh.size(); ++i)
                EXPECT_EQ(fresh.at(i).id, c.fresh.at(i).id);
        }
    }
    EntryStore afterNothing = previous;
    EXPECT_FALSE(HistoryEntries::keepIds(afterNothing, {}));

    // Ids that already agree are not written: the rows stay shared, and nobody copies them.
    EntryStore shared = previous;
    EXPECT_TRUE(HistoryEntries::keepIds(shared, previous));
    EXPECT_TRUE(shared.sharesRowsWith(previous));
}

// Each row's file name counts whole, as its row gives it, whatever the names before it: a long name
// followed by a shorter one, a byte order mark, letters beyond ASCII and beyond the basic plane,
// an apostrophe; a name asked with a lone surrogate is not the logged name holding the
// replacement character that its encoding would give.
TEST(HistoryLoggedNames, EachRowsNameAsLoggedAndWithoutApostrophes)
{
    const QString longName = QStringLiteral("A very long title of a clip that came first [abc].mp4");
    const QString bom = QString(QChar(0xFEFF)) + QStringLiteral("marked.mp4");
    const QString replaced = QString(QChar(0xFFFD)) + QStringLiteral(".mp4");
    QList<HistoryEntry> rows;
    for (const QString &name : {longName, QStringLiteral("ab.mp4"), QString(), bom, QStringLiteral("Ärger über Öl.mp3"),
                                QStringLiteral("Don't stop [x1].mp4"), QStringLiteral("z"), replaced,
                                QStringLiteral("L'été \U0001F3B5 d'Ölza.m4a")}) {
        HistoryEntry entry;
        entry.filename = name;
        rows.append(entry);
    }
    const LoggedNames names = HistoryEntries::loggedNames(rows);
    struct Case
    {
        QString name;
        bool logged;
    };
    const Case cases[] = {
        {longName, true},
        {QStringLiteral("ab.mp4"), true},
        {QStringLiteral("ab.mp4") + longName.mid(6), false}, // what was left of the name before
        {bom, true},
        {QStringLiteral("marked.mp4"), false},
        {QStringLiteral("Ärger über Öl.mp3"), true},
        {QStringLiteral("Don't stop [x1].mp4"), true},
        {QStringLiteral("Dont stop [x1].mp4"), true},
        {QStringLiteral("z"), true},
        {QString(), false},
        {replaced, true},
        {QString(QChar(0xD800)) + QStringLiteral(".mp4"), false},
        {QStringLiteral("L'été \U0001F3B5 d'Ölza.m4a"), true},
        {QStringLiteral("Lété \U0001F3B5 dÖlza.m4a"), true},
        {QStringLiteral("Lete \U0001F3B5 dOlza.m4a"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(names.contains(c.name), c.logged) << c.name.toStdString();
        // A folder listing asks with the names' UTF-8.
        if (c.name.isValidUtf16())
            EXPECT_EQ(names.containsUtf8(c.name.toUtf8()), c.logged) << c.name.toStdString();
    }
}

// A table of many names, each looked for where its hash places it: every name is found, from
// either end of the table and in between, and names never logged are not.
TEST(HistoryLoggedNames, ALargeTableAnswersForEveryName)
{
    std::vector<QByteArray> logged;
    for (int n = 0; n < 20000; ++n)
        logged.push_back(QStringLiteral("clip %1 [id%2].mp4").arg(n).arg(n * 7).toUtf8());
    LoggedNames names;
    names.addMany(qsizetype(logged.size()), [&logged](qsizetype i) { return QByteArrayView(logged[size_t(i)]); });
    for (const QByteArray &name : logged)
        ASSERT_TRUE(names.containsUtf8(name)) << name.constData();
    for (int n = 0; n < 20000; ++n)
        ASSERT_FALSE(names.containsUtf8(QStringLiteral("other %1.mp4").arg(n).toUtf8())) << n;
}

// A whole read's names, a row's name added since, and the union with a later read's names, either
// side the larger: every name of each counts, in every copy made before or after, and a copy taken
// earlier does not see what is added to the original later.
TEST(HistoryLoggedNames, NamesAddedAndUnitedCountBesideAWholeReadsNames)
{
    const auto entriesNamed = [](std::initializer_list<const char *> names) {
        QList<HistoryEntry> rows;
        for (const char *name : names) {
            HistoryEntry entry;
            entry.filename = QString::fromUtf8(name);
            rows.append(entry);
        }
        return rows;
    };
    LoggedNames whole = HistoryEntries::loggedNames(entriesNamed({"a.mp4", "b.mp4", "it's.mp4", "c.mp4"}));
    const LoggedNames heldByAList = whole;
    whole.add(QStringLiteral("appended.mp4"));
    const LoggedNames later = HistoryEntries::loggedNames(entriesNamed({"later.mp4", "o'clock.mp3"}));

    LoggedNames largerFirst = whole;
    largerFirst.unite(later);
    LoggedNames smallerFirst = later;
    smallerFirst.unite(whole);
    LoggedNames emptyFirst;
    emptyFirst.unite(whole);
    LoggedNames withItself = whole;
    withItself.unite(heldByAList);

    for (const char *name : {"a.mp4", "b.mp4", "it's.mp4", "its.mp4", "c.mp4", "appended.mp4"}) {
        EXPECT_TRUE(largerFirst.contains(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(smallerFirst.contains(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(emptyFirst.contains(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(withItself.contains(QString::fromUtf8(name))) << name;
    }
    for (const char *name : {"later.mp4", "o'clock.mp3", "oclock.mp3"}) {
        EXPECT_TRUE(largerFirst.contains(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(smallerFirst.contains(QString::fromUtf8(name))) << name;
        EXPECT_FALSE(whole.contains(QString::fromUtf8(name))) << name;
    }
    EXPECT_FALSE(heldByAList.contains(QStringLiteral("appended.mp4")));
    EXPECT_TRUE(heldByAList.contains(QStringLiteral("a.mp4")));
    EXPECT_FALSE(largerFirst.contains(QStringLiteral("d.mp4")));
    EXPECT_TRUE(LoggedNames().isEmpty());
    EXPECT_TRUE(HistoryEntries::loggedNames(entriesNamed({""})).isEmpty());
    EXPECT_FALSE(later.isEmpty());
}

// The names a read gathers as it reads are the names of the entries it gives: a short log read in
// order and a long one read in parts by several threads, each with rows that fold away (a name an
// older row gave, in another part), names with apostrophes, without a name, quoted and guarded,
// and the rows appended to a log read before.
TEST_F(HistoryEntriesTest, TheNamesAReadGathersAreItsEntriesNames)
{
    const auto row = [](int n, const QByteArray &filename) {
        return "2024-01-01 10:00,u,U,Title " + QByteArray::number(n) + ",https://example.com/" + QByteArray::number(n)
            + ",NA,v" + QByteArray::number(n) + "," + filename + ",,\n";
    };
    const auto nameOf = [](int n) { return "clip " + QByteArray::number(n) + ".mp4"; };
    const QByteArray special[] = {"it's here.mp4", "\"quoted, with a comma.mp4\"", "'=guarded.mp4", "",
                                  "L'\xC3\xA9t\xC3\xA9 d'\xC3\x96lza.m4a"};
    const auto logOf = [&](int rows) {
        QByteArray log = kHeader;
        for (int n = 0; n < rows; ++n)
            log += row(n, n % 97 == 5 ? special[(n / 97) % std::size(special)] : n % 7 == 3 ? nameOf(n / 2) : nameOf(n));
        return log;
    };
    const auto probes = [&](int rows) {
        QStringList names;
        for (int n = 0; n < rows + 10; ++n)
            names.append(QString::fromUtf8(nameOf(n)));
        for (const char *name : {"it's here.mp4", "its here.mp4", "quoted, with a comma.mp4", "=guarded.mp4",
                                 "'=guarded.mp4", "L'été d'Ölza.m4a", "Lété dÖlza.m4a", "", "never.mp4"})
            names.append(QString::fromUtf8(name));
        return names;
    };
    const auto expectSame = [&](const LoggedNames &gathered, const EntryStore &entries, int rows) {
        const LoggedNames made = HistoryEntries::loggedNames(entries);
        for (const QString &name : probes(rows))
            EXPECT_EQ(gathered.contains(name), made.contains(name)) << name.toStdString() << " of " << rows << " rows";
    };
    for (const int rows : {40, 12000}) { // a few hundred bytes, and several parts of the log
        writeLog(logOf(rows));
        LoggedNames names;
        const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath(), nullptr, nullptr, &names);
        ASSERT_GT(entries.size(), 0);
        ASSERT_TRUE(names.contains(QStringLiteral("its here.mp4")));
        expectSame(names, entries, rows);
    }

    const QByteArray before = logOf(30);
    writeLog(before + row(100, "appended.mp4") + row(101, "o'clock.mp4") + row(102, nameOf(1)));
    QFile file(library().logPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    LoggedNames names;
    const EntryStore added = HistoryEntries::loadEntriesAfter(file, before.size(), nullptr, nullptr, &names);
    ASSERT_EQ(added.size(), 3);
    EXPECT_TRUE(names.contains(QStringLiteral("oclock.mp4")));
    EXPECT_FALSE(names.contains(QString::fromUtf8(nameOf(2))));
    expectSame(names, added, 30);
}

// The newest rows read ahead of the whole log are rows the whole read shows, in its order: a row
// that an older row beyond them folds away never shows, even written in another form.
TEST_F(HistoryEntriesTest, NewestRowsReadFirstAreRowsTheWholeReadShows)
{
    const QByteArray uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    QByteArray older = kHeader
        + "2024-01-01 10:00,a,A,Old,https://example.com/1,NA,o1,same name twice.mp4,,\n"
        + "2024-01-01 10:01,a,A,Old,https://example.com/2,NA,o2,adopted later.mp4,,\n"
        + "2024-01-01 10:02,a,A,Old,https://example.com/3,NA,o3,\"long part one, \"\"quoted\"\" long part two.mp4\",,\n"
        + "2024-01-01 10:03,a,A,named in a title: told apart later.mp4,https://example.com/4,NA,o4,other.mp4,,\n";
    for (int i = 0; i < 200; ++i)
        older += "2024-01-02 10:00,f,F,Filler,https://example.com/f" + QByteArray::number(i) + ",NA,f"
            + QByteArray::number(i) + ",filler " + QByteArray::number(i) + ".mp4,,\n";
    const QByteArray newer =
        QByteArray("2024-02-01 10:00,n,N,Again,https://example.com/n1,NA,n1,same name twice.mp4,,\n")
        + "2024-02-01 10:01,n,N,Adopted,https://example.com/n2,NA," + uuid + ",adopted later.mp4,,\n"
        + "2024-02-01 10:02,n,N,Quoted,https://example.com/n3,NA,n3,\"long part one, \"\"quoted\"\" long part two.mp4\",,\n"
        + "2024-02-01 10:03,n,N,Fresh,https://example.com/n4,NA,n4,fresh one with a longer name.mp4,,\n"
        + "2024-02-01 10:04,n,N,Fresh again,https://example.com/n5,NA,n5,fresh one with a longer name.mp4,,\n"
        + "2024-02-01 10:05,n,N,Short,https://example.com/n6,NA,n6,abc.mp4,,\n"
        + "2024-02-01 10:06,n,N,Told,https://example.com/n7,NA,n7,told apart later.mp4,,\n"
        + "2024-02-01 10:07,n,N,Nameless,https://example.com/n8,NA,n8,,,\n"
        + "2024-02-01 10:08,n,N,Unique,https://example.com/n9,NA,n9,\"a unique, \"\"quoted\"\" and long enough name.mp4\",,\n";
    writeLog(older + newer);

    const EntryStore whole = HistoryEntries::loadEntriesFrom(library().logPath());
    EntryStore newest = HistoryEntries::loadNewestEntriesFrom(library().logPath(), newer.size());
    // Folded within the newest rows and against the older ones, or held back for the whole read
    // (a name too short to look for, a name an older row holds in another column).
    EXPECT_EQ(filenames(newest), (QStringList{QStringLiteral("a unique, \"quoted\" and long enough name.mp4"), QString(),
                                              QStringLiteral("fresh one with a longer name.mp4"), QStringLiteral("adopted later.mp4")}));
    EXPECT_EQ(filenames(whole).count(QStringLiteral("same name twice.mp4")), 1);
    EXPECT_EQ(filenames(whole).count(QStringLiteral("long part one, \"quoted\" long part two.mp4")), 1);
    EXPECT_TRUE(filenames(whole).contains(QStringLiteral("told apart later.mp4")));
    // Each of them the whole read's, field for field, in its order.
    qsizetype at = 0;
    for (qsizetype j = 0; j < newest.size(); ++j) {
        while (at < whole.size() && !HistoryEntries::sameLogRow(whole, at, newest, j))
            ++at;
        ASSERT_LT(at, whole.size()) << newest.at(j).filename.toStdString();
        for (int field = 0; field < EntryStore::fieldCount; ++field)
            EXPECT_EQ(whole.text(at, EntryStore::Field(field)), newest.text(j, EntryStore::Field(field)));
        ++at;
    }
    // The whole read takes their ids, so that what was checked on them stays checked.
    EntryStore wholeAgain = whole;
    EXPECT_EQ(HistoryEntries::carryIds(wholeAgain, newest), newest.size());
    for (qsizetype j = 0; j < newest.size(); ++j) {
        qsizetype i = 0;
        while (!HistoryEntries::sameLogRow(wholeAgain, i, newest, j))
            ++i;
        EXPECT_EQ(wholeAgain.id(i), newest.id(j));
    }
    // An older row's name is found wherever it lies in the log's bytes.
    for (int pad = 1; pad < 8; ++pad) {
        SCOPED_TRACE(pad);
        writeLog(kHeader + "2024-01-01 09:00,p,P," + QByteArray(pad, 'x') + ",https://example.com/p,NA,p,pad.mp4,,\n"
                 + older.mid(kHeader.size()) + newer);
        EXPECT_EQ(filenames(HistoryEntries::loadNewestEntriesFrom(library().logPath(), newer.size())), filenames(newest));
    }
    // Across the places where the search cuts the log's bytes into blocks (each 4 MiB), however
    // the name straddles the cut; a name that differs in its first byte does not count.
    const QByteArray longName = "a name long enough to be looked for by its end rather than its start, "
                                "as most names are [id0123456789] (2024-02-01).mp4";
    const QByteArray newest1 = "2024-02-01 10:09,n,N,Long,https://example.com/n10,NA,n10," + longName + ",,\n";
    const QByteArray named = "2024-01-01 09:30,s,S,T,https://example.com/s,NA,s,";
    const QByteArray filler = "2024-01-02 10:00,f,F,Filler,https://example.com/f,NA,f,filler.mp4,,\n";
    const QByteArray padStart = "2024-01-02 10:00,f,F,";
    const QByteArray padEnd = ",https://example.com/f,NA,f,filler.mp4,,\n";
    for (const qsizetype before : {1, 10, 40, 70, 90, 130}) {
        for (const bool same : {true, false}) {
            SCOPED_TRACE(testing::Message() << before << (same ? " same" : " other"));
            QByteArray log = older;
            const qsizetype nameAt = 4 * 1024 * 1024 - before;
            while (log.size() + 2 * filler.size() < nameAt - named.size())
                log += filler;
            log += padStart + QByteArray(nameAt - named.size() - log.size() - padStart.size() - padEnd.size(), 'x')
                + padEnd;
            ASSERT_EQ(log.size() + named.size(), nameAt);
            writeLog(log + named + (same ? longName.left(1) : "A") + longName.mid(1) + ",,\n" + newest1);
            EXPECT_EQ(filenames(HistoryEntries::loadNewestEntriesFrom(library().logPath(), newest1.size())).size(),
                      same ? 0 : 1);
        }
    }
    writeLog(older + newer);
    // A log no longer than the bytes asked for is read whole.
    EXPECT_EQ(filenames(HistoryEntries::loadNewestEntriesFrom(library().logPath(), (older + newer).size())),
              filenames(whole));
}
