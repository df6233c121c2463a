#include "core/history/HistoryFilter.h"
#include "core/base/Defaults.h"
#include "core/history/ProxyQueueManager.h"
#include "core/records/HistoryEntries.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>

using namespace HistoryFilter;

namespace {

HistoryEntry entry(const QString &title, const QString &date = QStringLiteral("2024-03-01 10:00"),
                   const QString &platform = QStringLiteral("youtube"), const QString &url = QString())
{
    HistoryEntry e;
    e.title = title;
    e.date = date;
    e.platform = platform;
    e.url = url;
    e.username = QStringLiteral("user");
    e.videoId = title + QStringLiteral("-id");
    e.filename = title + QStringLiteral(".mp4");
    return e;
}

QStringList titles(const QList<HistoryEntry> &entries, const QList<qint32> &rows)
{
    QStringList out;
    for (qint32 row : rows)
        out.append(entries.at(row).title);
    return out;
}

QStringList run(const QList<HistoryEntry> &entries, const Query &query, const SourceSnapshot &sources = {})
{
    return titles(entries, filtered(entries, Index(entries, sources), query));
}

OriginalSource source(SourceCategory type)
{
    OriginalSource s;
    s.sourceType = type;
    s.title = QStringLiteral("Some Film");
    return s;
}

} // namespace

TEST(HistoryFilterTest, SortsAndSearches)
{
    // Newest first, as the loader gives them; "C" and "b" share a date. Code-point order would put
    // "C" before "b"; the title sort ignores case.
    const QList<HistoryEntry> entries{entry(QStringLiteral("C"), QStringLiteral("2024-03-01 10:00"), QStringLiteral("vimeo")),
                                      entry(QStringLiteral("b"), QStringLiteral("2024-03-01 10:00"), QStringLiteral("YouTube")),
                                      entry(QStringLiteral("A"), QStringLiteral("2024-03-01 09:00"), QStringLiteral("instagram"))};
    struct Case
    {
        const char *name;
        Query query;
        QStringList expected;
    };
    const Case cases[] = {
        {"starting state keeps the loader's order", {}, {QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("A")}},
        {"date ascending, stable for equal dates", {{}, {}, {}, SortColumn::Date, true}, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("b")}},
        {"title ascending ignores case", {{}, {}, {}, SortColumn::Title, true}, {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("C")}},
        {"title descending", {{}, {}, {}, SortColumn::Title, false}, {QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("A")}},
        {"equal texts keep the loader's order ascending", {{}, {}, {}, SortColumn::Username, true}, {QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("A")}},
        {"and descending", {{}, {}, {}, SortColumn::Username, false}, {QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("A")}},
        {"platform descending ignores case", {{}, {}, {}, SortColumn::Platform, false}, {QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("A")}},
        {"search any case in the platform", {QStringLiteral("yOuTuBe"), {}, {}, SortColumn::Date, false}, {QStringLiteral("b")}},
        {"search the stored UTC time", {QStringLiteral("09:0"), {}, {}, SortColumn::Date, false}, {QStringLiteral("A")}},
        {"no match", {QStringLiteral("zzz"), {}, {}, SortColumn::Date, false}, {}},
        {"empty source filter hides all", {{}, {}, SourceFilter{}, SortColumn::Date, false}, {}},
        {"source filter by id or name",
         {{}, {}, SourceFilter{{QStringLiteral("C-id")}, {QStringLiteral("A.mp4")}}, SortColumn::Date, false},
         {QStringLiteral("C"), QStringLiteral("A")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(entries, c.query), c.expected) << c.name;
        // Until the index of a new load arrives, the list sorts on its own, in the same order.
        if (c.query.searchText.isEmpty()) {
            EXPECT_EQ(titles(entries, filtered(entries, Index(), c.query)), c.expected) << c.name << " (no index)";
        }
    }
}

TEST(HistoryFilterTest, SearchFindsWholeCharactersInAnyFieldOfAnyRow)
{
    // Outside text may hold the characters the index ends its fields and rows with.
    const QList<HistoryEntry> entries{entry(QStringLiteral("Zürich harbour")), entry(QStringLiteral("北京 night")),
                                      entry(QStringLiteral("plain")), entry(QStringLiteral("Zurich")),
                                      entry(QStringLiteral("tab\u001Fstop")), entry(QStringLiteral("end\u001Erow"))};
    struct Case
    {
        QString search;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("ZÜR"), {QStringLiteral("Zürich harbour")}},
        {QStringLiteral("zur"), {QStringLiteral("Zurich")}},
        {QStringLiteral("北京"), {QStringLiteral("北京 night")}},
        {QStringLiteral("\u00FC"), {QStringLiteral("Zürich harbour")}},
        {QStringLiteral("rich"), {QStringLiteral("Zürich harbour"), QStringLiteral("Zurich")}},
        // Each row is searched to its end, the last one too.
        {QStringLiteral("user"),
         {QStringLiteral("Zürich harbour"), QStringLiteral("北京 night"), QStringLiteral("plain"), QStringLiteral("Zurich"), QStringLiteral("tab\u001Fstop"),
          QStringLiteral("end\u001Erow")}},
        // Across two fields only when the query holds the separator, which then matches nothing.
        {QStringLiteral("plain\u001Fyoutube"), {}},
        {QStringLiteral("stop\u001Fyoutube"), {}},
        {QStringLiteral("row\u001Fyoutube"), {}},
        // A field's own separator or row end is found in that field.
        {QStringLiteral("B\u001FS"), {QStringLiteral("tab\u001Fstop")}},
        {QStringLiteral("d\u001Er"), {QStringLiteral("end\u001Erow")}},
    };
    const Index index(entries, {});
    for (const Case &c : cases) {
        EXPECT_EQ(run(entries, {c.search, {}, {}, SortColumn::Date, false}), c.expected) << c.search.toStdString();
        // Searched again within the rows a shorter query inside it kept, as typing on does.
        const QString lower = c.search.toLower();
        for (const QString &shorter : {lower.left(1), lower.right(1), lower.left(lower.size() - 1)}) {
            const std::vector<bool> within = index.matching(shorter);
            EXPECT_EQ(index.matching(lower, &within), index.matching(lower))
                << c.search.toStdString() << " within " << shorter.toStdString();
        }
    }
}

TEST(HistoryFilterTest, TheStoredTextFoldedAsciiFindsWhatEveryFieldLowerCasedFinds)
{
    // The rule: the lower-cased query occurs in one lower-cased field. Most rows are searched in
    // the stored text with only its ASCII capitals folded; a row where that differs from lower
    // case keeps a copy. Either way the answer is the rule's, whatever the letters.
    struct Row
    {
        QString title;
        QString displayName;
        bool copied; // lower-casing it does more than fold ASCII capitals
    };
    const Row rows[] = {
        {QStringLiteral("İSTANBUL night"), QStringLiteral("ann"), true}, // İ lower-cases to i and a dot above
        {QStringLiteral("Istanbul ılık"), QStringLiteral("ann"), false}, // dotless ı is its own small letter
        {QStringLiteral("Straße"), QStringLiteral("ann"), false},
        {QStringLiteral("STRAẞE"), QStringLiteral("ann"), true}, // capital sharp s
        {QStringLiteral("STRASSE"), QStringLiteral("ann"), false},
        {QStringLiteral("ΟΔΥΣΣΕΥΣ"), QStringLiteral("ann"), true},
        {QStringLiteral("οδυσσευς"), QStringLiteral("ann"), false},
        {QStringLiteral("ＡＢＣ wide"), QStringLiteral("ann"), true},
        {QStringLiteral("ａｂｃ wide"), QStringLiteral("ann"), false},
        {QStringLiteral("CAFE\u0301 decomposed"), QStringLiteral("ann"), false}, // a combining acute
        {QStringLiteral("Café composed"), QStringLiteral("ann"), false},
        {QStringLiteral("\u212A kelvin"), QStringLiteral("ann"), true}, // lower-cases to an ASCII k
        {QStringLiteral("plain"), QStringLiteral("Maker Ø"), true},
        {QStringLiteral("北京 🌊"), QStringLiteral("ann"), false},
        {QStringLiteral("\uFEFFMarked"), QStringLiteral("ann"), false}, // a byte order mark stays
        {QStringLiteral("tab\u001FSTOP"), QStringLiteral("ann"), false},
        {QStringLiteral("TAB\u001FSTÖP"), QStringLiteral("ann"), true},
        // Rows whose copies are the same text share it, whichever fields it came from; a copy
        // whose field holds a separator is its own.
        {QStringLiteral("Maker Ø"), QStringLiteral("ann"), true},
        {QStringLiteral("plain too"), QStringLiteral("Maker Ø"), true},
        {QStringLiteral("ΟΔΥΣΣΕΥΣ"), QStringLiteral("Maker Ø"), true},
        {QStringLiteral("ΟΔΥΣΣΕΥΣ"), QStringLiteral("Maker Ø"), true},
        {QStringLiteral("TAB\u001FSTÖP"), QStringLiteral("ann"), true},
    };
    QList<HistoryEntry> entries;
    qsizetype copies = 0;
    for (const Row &row : rows) {
        HistoryEntry e = entry(row.title);
        e.displayName = row.displayName;
        entries.append(e);
        copies += row.copied ? 1 : 0;
    }
    // One row with an original source, whose text only a copy holds.
    OriginalSource film = source(SourceCategory::FilmTV);
    film.title = QStringLiteral("ÉTÉ Film");
    const SourceSnapshot sources{{entries.at(2).videoId, film}};
    const Index index(entries, sources);
    EXPECT_EQ(index.copiedRows(), copies + 1);

    const auto rule = [&](const QString &lowerQuery) {
        std::vector<bool> hits;
        for (const HistoryEntry &e : std::as_const(entries)) {
            const QString fields[] = {e.username, e.title,      e.platform, e.date,
                                      e.displayName, e.projectTag, e.url, originalSourceSearchText(e, sources)};
            hits.push_back(std::any_of(std::begin(fields), std::end(fields),
                                       [&](const QString &field) { return field.toLower().contains(lowerQuery); }));
        }
        return hits;
    };
    const QString queries[] = {
        QStringLiteral("İ"),      QStringLiteral("i"),      QStringLiteral("istanbul"), QStringLiteral("i\u0307s"),
        QStringLiteral("ı"),      QStringLiteral("I"),      QStringLiteral("ß"),        QStringLiteral("ẞ"),
        QStringLiteral("ss"),     QStringLiteral("STRASSE"), QStringLiteral("Σ"),        QStringLiteral("σσ"),
        QStringLiteral("ς"),      QStringLiteral("ＡＢ"),    QStringLiteral("ａｂ"),     QStringLiteral("abc"),
        QStringLiteral("é"),      QStringLiteral("e\u0301"), QStringLiteral("cafe"),     QStringLiteral("\u0301"),
        QStringLiteral("\u212A"), QStringLiteral("k"),      QStringLiteral("ø"),        QStringLiteral("MAKER Ø"),
        QStringLiteral("北京"),    QStringLiteral("🌊"),     QStringLiteral("\uFEFF"),   QStringLiteral("marked"),
        QStringLiteral("été"),    QStringLiteral("ÉTÉ F"),  QStringLiteral("b\u001Fs"), QStringLiteral("\u001F"),
        QStringLiteral("stöp"),   QStringLiteral("p\u001Fyoutube"), QStringLiteral("\u001E"), QStringLiteral(" "),
        // A row's copied field and its stored ones are both searched.
        QStringLiteral("plain"),  QStringLiteral("maker"),  QStringLiteral("USER"),     QStringLiteral("night"),
        QStringLiteral("ann"),    QStringLiteral("too"),    QStringLiteral("υς\u001Fmaker"), QStringLiteral("ø\u001F"),
        QStringLiteral("\u001Fstöp"),
    };
    for (const QString &query : queries) {
        const QString lower = query.toLower();
        const std::vector<bool> expected = rule(lower);
        EXPECT_EQ(index.matching(lower), expected) << query.toStdString();
        // Within the answer of its first character, as typing on searches.
        const std::vector<bool> within = index.matching(lower.left(lower.front().isHighSurrogate() ? 2 : 1));
        EXPECT_EQ(index.matching(lower, &within), expected) << query.toStdString() << " typed on";
    }
}

TEST(HistoryFilterTest, AStoppedPassEndsWithoutAnAnswer)
{
    QList<HistoryEntry> entries;
    for (int i = 0; i < 5000; ++i)
        entries.append(entry(QStringLiteral("clip %1").arg(i)));
    const Index index(entries, {});
    std::atomic<bool> stop{true};
    QList<qsizetype> rows;
    EXPECT_FALSE(filtered(entries, index, {QStringLiteral("clip"), {}, {}, SortColumn::Title, true}, rows, nullptr, &stop));
    stop = false;
    EXPECT_TRUE(filtered(entries, index, {QStringLiteral("clip 49"), {}, {}, SortColumn::Title, true}, rows, nullptr, &stop));
    EXPECT_EQ(rows.size(), 111);
}

TEST(HistoryFilterTest, ALargeIndexIsSearchedWholeInParts)
{
    // Enough rows to be searched in parts: a hit in every part, at a part's first and last rows.
    constexpr qsizetype count = 250007;
    QList<HistoryEntry> entries;
    entries.reserve(count);
    std::vector<bool> expected(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const bool hit = i % 997 == 0 || i % 65536 == 0 || i % 65536 == 65535 || i == count - 1;
        entries.append(entry(hit ? QStringLiteral("Needle %1").arg(i) : QStringLiteral("hay %1").arg(i)));
        expected[size_t(i)] = hit;
    }
    const Index index(entries, {});
    EXPECT_EQ(index.matching(QStringLiteral("needle")), expected);
    const std::vector<bool> within = index.matching(QStringLiteral("e"));
    EXPECT_EQ(index.matching(QStringLiteral("needle"), &within), expected);
    EXPECT_EQ(index.matching(QStringLiteral("needle\u001F")), std::vector<bool>(static_cast<size_t>(count)));
}

TEST(HistoryFilterTest, StoredBytesThatAreNotTheirOwnLowerCaseAreSearchedAsTheirDecodedText)
{
    // Titles as the log's bytes give them: capitals beyond the basic plane and in newer scripts,
    // and bytes that are not UTF-8 (an overlong form, an encoded surrogate, a stray byte), which
    // decode to replacement characters.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.csv"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n");
    const char *const titles[] = {
        "caf\xC3\xA9",             // é: its own lower case
        "CAF\xC3\x89",             // É
        "\xF0\x90\x90\x80 deseret", // 𐐀, whose lower case is 𐐨
        "\xF0\x90\x90\xA8 deseret", // 𐐨
        "\xE1\xB2\x90 mtavruli",   // Ა, whose lower case is ა
        "\xC4\xB0zmir",            // İ, which lower-cases to two characters
        "bad\xFF",
        "over\xC0\xAFlong",
        "half\xED\xA0\x80surrogate",
        "\xEF\xBB\xBFmarked",      // a byte order mark, kept
    };
    for (size_t i = 0; i < std::size(titles); ++i) {
        const char *const title = titles[i];
        const QByteArray n = QByteArray::number(qulonglong(i));
        file.write("2024-01-01 10:00,u,U," + QByteArray(title) + ",https://vimeo.com/" + n + ",NA," + n + "," + n + ".mp4,,\n");
    }
    file.close();
    const EntryStore entries = HistoryEntries::loadEntriesFrom(log);
    ASSERT_EQ(entries.size(), qsizetype(std::size(titles)));
    const Index index(entries, {});
    for (const QString &query : {QStringLiteral("é"), QStringLiteral("\U00010428"), QStringLiteral("\u10D0"),
                                 QStringLiteral("i\u0307"), QStringLiteral("\u0130"), QStringLiteral("\uFFFD"),
                                 QStringLiteral("bad"), QStringLiteral("\uFEFF"), QStringLiteral("deseret")}) {
        std::vector<bool> expected;
        for (qsizetype row = 0; row < entries.size(); ++row)
            expected.push_back(entries.text(row, EntryStore::Field::Title).toLower().contains(query.toLower()));
        EXPECT_EQ(index.matching(query.toLower()), expected) << query.toStdString();
    }
}

TEST(HistoryFilterTest, AnIndexMadeInRangesIsTheOneOneRangeMakes)
{
    // Made in ranges and joined, the index must be the one made in one go: the copies' texts kept
    // once across the ranges' borders, in the order the rows first show them, a text whose fields
    // hold a separator kept as its own each time, and the platforms numbered as first shown.
    struct Row
    {
        const char16_t *title;
        const char16_t *displayName;
        const char *url;
        const char *platform;
    };
    const Row rows[] = {
        {u"ΟΔΥΣΣΕΥΣ", u"ann", "https://www.youtube.com/watch?v=1", "youtube"},
        {u"plain", u"ann", "https://www.youtube.com/watch?v=2", "youtube"},
        {u"TAB\u001FSTÖP", u"ann", "https://www.youtube.com/watch?v=3", "youtube"},
        {u"Maker Ø", u"ann", "https://unknown.example/a", "Somewhere"},
        {u"Maker Ø", u"ann", "https://unknown.example/b", "Somewhere"}, // the first range's last row
        {u"plain", u"Maker Ø", "https://vimeo.com/1", "vimeo"},        // the first of the second
        {u"ΟΔΥΣΣΕΥΣ", u"ann", "https://res.cloudinary.com/cnn/image/1.jpg", "other"},
        {u"TAB\u001FSTÖP", u"ann", "https://WWW.YOUTUBE.COM/watch?v=4", "youtube"},
        {u"plain", u"ann", "not an address", "tiktok"},
        {u"STRAẞE", u"ann", "https://unknown.example/c", "Elsewhere"},
        {u"ΟΔΥΣΣΕΥΣ", u"Maker Ø", "https://res.cloudinary.com/vice/image/2.jpg", "other"},
        {u"STRAẞE", u"ann", "https://vimeo.com/2", "vimeo"},
        {u"plain", u"ann", "", ""},
        {u"Maker Ø", u"ann", "https://unknown.example/d", "Somewhere"},
    };
    QList<HistoryEntry> entries;
    for (const Row &row : rows) {
        HistoryEntry e = entry(QString::fromUtf16(row.title), {}, QString::fromLatin1(row.platform),
                               QString::fromLatin1(row.url));
        e.displayName = QString::fromUtf16(row.displayName);
        entries.append(e);
    }
    // A source's text, copied, on a row of the second range and on one of the last.
    OriginalSource film = source(SourceCategory::FilmTV);
    film.title = QStringLiteral("ÉTÉ Film");
    const SourceSnapshot sources{{entries.at(6).videoId, film}, {entries.at(12).videoId, film}};
    const Index whole(entries, sources, entries.size());
    ASSERT_GT(whole.copiedRows(), 0);
    // Five rows a range leave a last range of four; one a range puts each row in its own.
    for (const qsizetype rowsPerRange : {5, 1, 3, 13}) {
        const Index ranged(entries, sources, rowsPerRange);
        EXPECT_TRUE(ranged == whole) << rowsPerRange << " rows a range";
        for (qsizetype row = 0; row < entries.size(); ++row)
            EXPECT_EQ(ranged.displayPlatform(row), displayPlatform(entries.at(row))) << rowsPerRange << " " << row;
    }
    // A fault the comparison must see: one row more in a range is another index.
    QList<HistoryEntry> longer = entries;
    longer.append(entries.constFirst());
    EXPECT_FALSE(Index(longer, sources, 5) == whole);
}

TEST(HistoryFilterTest, BothDateDirectionsSortByTheDatesOfALogOutOfOrder)
{
    // A merged or restored log, newest row first but not in date order: 2023 between two 2024 rows.
    const QList<HistoryEntry> entries{entry(QStringLiteral("feb"), QStringLiteral("2024-02-01 00:00")), entry(QStringLiteral("old"), QStringLiteral("2023-05-01 00:00")),
                                      entry(QStringLiteral("jan"), QStringLiteral("2024-01-01 00:00"))};
    EXPECT_EQ(run(entries, {}), (QStringList{QStringLiteral("feb"), QStringLiteral("jan"), QStringLiteral("old")}));
    EXPECT_EQ(run(entries, {{}, {}, {}, SortColumn::Date, true}), (QStringList{QStringLiteral("old"), QStringLiteral("jan"), QStringLiteral("feb")}));
}

TEST(HistoryFilterTest, TheDateOrderAloneIsTheIndexs)
{
    // Dates in the log's form are sorted as numbers, any other form as text; both as the index does.
    const QList<const char *> logForm{"2024-02-01 00:00", "2023-05-01 00:00", "2024-02-01 00:00", "2024-01-01 09:59",
                                      "2024-01-01 10:00", "2025-00-00 00:00", "2024-12-31 23:59"};
    QList<const char *> mixed = logForm;
    mixed.append("yesterday");
    mixed.append("");
    // Digits no calendar has, each ahead of the date it would meet if read as one: still ordered
    // as their texts.
    const QList<const char *> pastTheCalendar{"2025-00-01 00:00", "2024-13-01 00:00", "2024-01-01 11:00",
                                              "2024-01-01 10:60", "2024-02-00 00:00", "2024-01-32 00:00",
                                              "2024-01-02 00:00", "2024-01-01 24:00", "2024-12-31 23:59"};
    // Years further apart than minutes in four bytes reach.
    const QList<const char *> farApart{"9999-12-31 23:59", "0000-00-00 00:00", "5000-06-15 12:30", "0001-01-01 00:00",
                                       "9999-12-31 23:58"};
    // A log written as its rows came, newest first: the dates never rise, equal ones in runs.
    const QList<const char *> asWritten{"2024-03-01 10:00", "2024-03-01 10:00", "2024-02-01 09:00", "2024-02-01 09:00",
                                        "2024-02-01 09:00", "2023-12-31 23:59", "2023-01-01 00:00"};
    QList<const char *> risingOnce = asWritten;
    risingOnce.append("2023-01-01 00:01");
    // Years either side of the first row's, at the edges of what four bytes reach from it.
    const QList<const char *> fromTheFirstYear{"5000-01-01 00:00", "1416-01-01 00:00", "8584-12-31 23:59",
                                               "1416-01-01 00:00", "5000-01-01 00:00"};
    const QList<const char *> pastItsReach{"5000-01-01 00:00", "1416-01-01 00:00", "1415-12-31 23:59",
                                           "8585-01-01 00:00", "5000-01-01 00:00"};
    for (const QList<const char *> &dates :
         {logForm, mixed, pastTheCalendar, farApart, asWritten, risingOnce, fromTheFirstYear, pastItsReach}) {
        QList<HistoryEntry> entries;
        for (const char *date : dates)
            entries.append(entry(QStringLiteral("t"), QLatin1String(date)));
        for (const bool ascending : {true, false}) {
            // Equal dates keep the entries' own order both ways.
            QList<qint32> expected(entries.size());
            std::iota(expected.begin(), expected.end(), qint32(0));
            std::stable_sort(expected.begin(), expected.end(), [&](qint32 a, qint32 b) {
                return ascending ? entries.at(a).date < entries.at(b).date : entries.at(b).date < entries.at(a).date;
            });
            const Query byDate{{}, {}, {}, SortColumn::Date, ascending};
            EXPECT_EQ(allInOrder(dateOrder(entries), ascending), expected) << dates.size() << ascending;
            EXPECT_EQ(filtered(entries, Index(entries, {}), byDate), expected);
            // The order made alone serves the index as its own; one of other entries, or one
            // offered once the index made its own, is not taken.
            const Index adopting(entries, {});
            adopting.adoptOrder(SortColumn::Date, std::make_shared<const SortOrder>(dateOrder(entries)));
            EXPECT_EQ(filtered(entries, adopting, byDate), expected);
            const Index offeredOthers(entries, {});
            offeredOthers.adoptOrder(SortColumn::Date,
                                     std::make_shared<const SortOrder>(dateOrder(entries.mid(1))));
            EXPECT_EQ(filtered(entries, offeredOthers, byDate), expected);
            SortOrder reversed = dateOrder(entries);
            std::reverse(reversed.rows.begin(), reversed.rows.end());
            offeredOthers.adoptOrder(SortColumn::Date, std::make_shared<const SortOrder>(std::move(reversed)));
            EXPECT_EQ(filtered(entries, offeredOthers, byDate), expected);
        }
    }
}

TEST(HistoryFilterTest, ALargeListSortsByTitleAsOneSortOverAllItsKeysWould)
{
    // Titles that tie on long stretches of their collation keys, or entirely (case, and repeats
    // spread across the whole list), that differ only in accents or punctuation, that are empty or
    // very long, in other scripts, or that order differently by UTF-8 and UTF-16 (an emoji and a
    // full-width mark), over enough entries that they are not all keyed at once.
    const QString longText = QStringLiteral("a very long title that goes on ").repeated(8);
    const QStringList titleTable{
        QString(), QStringLiteral(" "), QStringLiteral("Harbour"), QStringLiteral("harbour"), QStringLiteral("HARBOUR"),
        QStringLiteral("harbour "), QStringLiteral("Cafe"), QStringLiteral("café"), QStringLiteral("CAFÉ"),
        QStringLiteral("cafe\u0301"), QStringLiteral("live"), QStringLiteral("\"live\""), QStringLiteral("live!"),
        QStringLiteral("rally,"), QStringLiteral("rally"), QStringLiteral("– part"), QStringLiteral("- part"),
        QStringLiteral("Ärlig"), QStringLiteral("arlig"), QStringLiteral("zebra"), QStringLiteral("Zebra"),
        QStringLiteral("Ødegaard"), QStringLiteral("Straße"), QStringLiteral("STRASSE"), QStringLiteral("北京"),
        QStringLiteral("东京"), QStringLiteral("Ωmega"), QStringLiteral("ωmega"), QStringLiteral("مرحبا"),
        QStringLiteral("🌊"), QStringLiteral("🌊🌊"), QStringLiteral("\uFF01"), QStringLiteral("😀 grin"),
        longText, longText + QStringLiteral("a"), longText + QStringLiteral("A"), longText + QStringLiteral("b"),
    };
    constexpr qsizetype count = 3 * 32768 + 4321;
    QList<HistoryEntry> entries;
    entries.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Some titles recur exactly, the others with one of a few endings; half the list is a few
        // titles that tie but for case, more of them than are keyed at once.
        const QString ending = i % 3 == 0 ? QString() : QStringLiteral(" %1").arg(i % 40);
        const QString title = i % 2 ? titleTable.at(i % titleTable.size()) + ending
                                    : QStringList{QStringLiteral("Harbour"), QStringLiteral("harbour"),
                                                  QStringLiteral("HARBOUR"), QStringLiteral("harbour 1")}
                                          .at(i / 2 % 4);
        entries.append(entry(title));
    }
    const EntryStore store(entries);

    const QLocale before;
    struct Restore
    {
        QLocale locale;
        ~Restore() { QLocale::setDefault(locale); }
    } restore{before};
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Swedish, QLocale::Sweden),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        // The order of one stable sort over every entry's key, and each entry's place among the
        // distinct titles.
        QCollator collator{locale};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(count));
        for (const HistoryEntry &e : entries)
            keys.push_back(collator.sortKey(e.title.toCaseFolded()));
        std::vector<qint32> rows(static_cast<size_t>(count));
        std::iota(rows.begin(), rows.end(), 0);
        std::stable_sort(rows.begin(), rows.end(),
                         [&keys](qint32 a, qint32 b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        std::vector<qint32> ranks(static_cast<size_t>(count));
        qint32 rank = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i > 0 && keys[size_t(rows[i - 1])].compare(keys[size_t(rows[i])]) != 0)
                ++rank;
            ranks[size_t(rows[i])] = rank;
        }
        const QString name = locale.name();
        const auto placeOf = [&ranks](qsizetype row) { return ranks[size_t(row)]; };
        // The locale is the one sorted by: English puts "Ä" among the "a"s, Swedish after "z", and
        // code points after every ASCII letter.
        const qsizetype umlaut = titleTable.indexOf(QStringLiteral("Ärlig"));
        const qsizetype zebra = titleTable.indexOf(QStringLiteral("zebra"));
        EXPECT_EQ(placeOf(umlaut) < placeOf(zebra), locale.language() == QLocale::English) << name.toStdString();

        const Index index(store, {});
        const SortOrder &order = index.sortOrder(SortColumn::Title);
        EXPECT_EQ(order.rows, rows) << name.toStdString();
        std::vector<bool> sameAsBefore(rows.size());
        for (size_t i = 1; i < rows.size(); ++i)
            sameAsBefore[i] = ranks[size_t(rows[i])] == ranks[size_t(rows[i - 1])];
        EXPECT_EQ(order.sameAsBefore, sameAsBefore) << name.toStdString();
    }
}

TEST(HistoryFilterTest, SearchesOriginalSources)
{
    QList<HistoryEntry> entries{entry(QStringLiteral("film")), entry(QStringLiteral("song")), entry(QStringLiteral("byname"))};
    OriginalSource film = source(SourceCategory::FilmTV);
    film.notes = QStringLiteral("shot on the pier");
    OriginalSource song = source(SourceCategory::Music);
    song.creator = QStringLiteral("The Artist");
    OriginalSource byName = source(SourceCategory::Stock);
    byName.provider = QStringLiteral("Agency Prime");
    const SourceSnapshot sources{{QStringLiteral("film-id"), film}, {QStringLiteral("song-id"), song}, {QStringLiteral("filename::byname.mp4"), byName}};

    EXPECT_EQ(run(entries, {QStringLiteral("PIER"), {}, {}, SortColumn::Date, false}, sources), QStringList{QStringLiteral("film")});
    EXPECT_EQ(run(entries, {QStringLiteral("artist"), {}, {}, SortColumn::Date, false}, sources), QStringList{});
    EXPECT_EQ(run(entries, {QStringLiteral("agency prime"), {}, {}, SortColumn::Date, false}, sources), QStringList{QStringLiteral("byname")});
    EXPECT_EQ(originalSourceSearchText(entries.at(2), sources), QStringLiteral("Some Film Agency Prime"));
    EXPECT_TRUE(originalSourceSearchText(entry(QStringLiteral("none")), sources).isEmpty());
    Defaults settings;
    EXPECT_TRUE(originalSourceLine(settings, entry(QStringLiteral("none")), sources).isEmpty());
    EXPECT_FALSE(originalSourceLine(settings, entries.at(0), sources).isEmpty());
}

// The index looks each row's record up by the bytes the log holds: it must find what a look-up
// by the row's decoded text finds, in the same order of keys, whatever the bytes.
TEST(HistoryFilterTest, TheIndexFindsEachRowsSourceAsItsDecodedTextWould)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.csv"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
               "2024-01-01 10:00,u,U,t,https://vimeo.com/1,NA,byid,byid.mp4,,\n"
               "2024-01-01 10:01,u,U,t,https://vimeo.com/2,NA,,prefixed.mp4,,\n"
               "2024-01-01 10:02,u,U,t,https://vimeo.com/3,NA,,plain.mp4,,\n"
               "2024-01-01 10:03,u,U,t,https://vimeo.com/4,NA,both,both.mp4,,\n"
               "2024-01-01 10:04,u,U,t,https://vimeo.com/5,NA,,caf\xC3\xA9.mp4,,\n"
               "2024-01-01 10:05,u,U,t,https://vimeo.com/6,NA,,bad\xFF.mp4,,\n"
               "2024-01-01 10:06,u,U,t,https://vimeo.com/7,NA,gone,gone.mp4,,\n");
    file.close();
    const EntryStore entries = HistoryEntries::loadEntriesFrom(log);
    ASSERT_EQ(entries.size(), 7);
    const auto titled = [](const char *title) {
        OriginalSource record = source(SourceCategory::FilmTV);
        record.title = QString::fromUtf8(title);
        record.notes = QStringLiteral("recorded");
        return record;
    };
    const SourceSnapshot sources{
        {QStringLiteral("byid"), titled("alpha")},
        {QStringLiteral("filename::prefixed.mp4"), titled("bravo")},
        {QStringLiteral("plain.mp4"), titled("charlie")},
        {QStringLiteral("both"), titled("delta")}, // the video id's record comes first
        {QStringLiteral("filename::both.mp4"), titled("echo")},
        {QStringLiteral("filename::caf\u00E9.mp4"), titled("foxtrot")},
        // As the row's bytes decode: the byte that is not UTF-8 reads as a replacement character.
        {QStringLiteral("filename::bad\uFFFD.mp4"), titled("golf")},
        {QStringLiteral("bad\xFF.mp4"), titled("hotel")},
    };
    const Index index(entries, sources);
    for (const char *query : {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"}) {
        std::vector<bool> expected;
        for (qsizetype row = 0; row < entries.size(); ++row)
            expected.push_back(originalSourceSearchText(entries.at(row), sources).toLower().contains(QLatin1String(query)));
        EXPECT_EQ(index.matching(QString::fromLatin1(query)), expected) << query;
    }
    // Every row but the one without a record.
    const std::vector<bool> recorded = index.matching(QStringLiteral("recorded"));
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), true), 6);

    // Bytes kept as they came, not UTF-8 (a store filled other than by the log's reader may hold
    // them), are looked up as their text decodes: by the key that holds a replacement character.
    EntryStore raw;
    std::array<QByteArrayView, EntryStore::fieldCount> texts{};
    texts[size_t(EntryStore::Field::Filename)] = QByteArrayView("bad\xFF.mp4");
    raw.appendUtf8(QUuid::createUuid(), texts);
    const Index rawIndex(raw, sources);
    EXPECT_EQ(rawIndex.matching(QStringLiteral("golf")), std::vector<bool>{true});
    EXPECT_EQ(rawIndex.matching(QStringLiteral("hotel")), std::vector<bool>{false});
}

TEST(HistoryFilterTest, TheIndexShowsEachRowsPlatformAsTheEntryWould)
{
    // Addresses of one host share a brand, but for the host that names its customer in the path;
    // an address without a brand shows its stored platform's.
    const char *const rows[][2] = {
        {"https://www.youtube.com/watch?v=1", "zzz"},
        {"https://WWW.YOUTUBE.COM/watch?v=2", "zzz"},
        {"https://res.cloudinary.com/cnn/image/1.jpg", "other"},
        {"https://res.cloudinary.com/vice/image/2.jpg", "other"},
        {"https://unknown.example/a", "vimeo"},
        {"https://unknown.example/b", "Somewhere"},
        {"https://unknown.example:8080/c", "Elsewhere"},
        {"https://127.0.0.1/d", "cnn.com"},
        {"not an address", "tiktok"},
        {"", ""},
    };
    QList<HistoryEntry> entries;
    for (const auto &[url, platform] : rows)
        entries.append(entry(QStringLiteral("t"), {}, QString::fromLatin1(platform), QString::fromLatin1(url)));
    const Index index(entries, {});
    QSet<QString> shown;
    for (qsizetype row = 0; row < entries.size(); ++row) {
        EXPECT_EQ(index.displayPlatform(row), displayPlatform(entries.at(row))) << rows[row][0];
        shown.insert(displayPlatform(entries.at(row)));
    }
    EXPECT_EQ(index.displayPlatform(2), QStringLiteral("CNN"));
    EXPECT_EQ(index.displayPlatform(3), QStringLiteral("VICE"));
    EXPECT_EQ(index.displayPlatform(5), QStringLiteral("Somewhere"));
    const QStringList platforms = index.platforms();
    EXPECT_EQ(QSet<QString>(platforms.begin(), platforms.end()), shown - QSet<QString>{QString()});

    // More distinct platforms than two bytes count: the rows before and after the 65,537th keep
    // theirs.
    QList<HistoryEntry> many;
    constexpr int distinct = 65536 + 20;
    for (int i = 0; i < distinct + 30; ++i) {
        many.append(entry(QStringLiteral("t"), {}, QStringLiteral("site %1").arg(i % distinct),
                          QStringLiteral("https://host%1.example/a").arg(i)));
    }
    many.append(entries);
    const Index wide(many, {});
    for (qsizetype row = 0; row < many.size(); ++row) {
        if (wide.displayPlatform(row) != displayPlatform(many.at(row)))
            ADD_FAILURE() << row << " shows " << wide.displayPlatform(row).toStdString();
    }
    EXPECT_EQ(wide.platforms().size(), distinct + platforms.size());
}

TEST(HistoryFilterTest, AStoredSourceNeverShowsAnEmptyLine)
{
    // The built-in template of original footage is only the creator (the camera operator): a
    // record without one must still read as a record, or its row offers an empty form that
    // replaces it on save.
    OriginalSource titled = source(SourceCategory::OriginalFootage);
    titled.title = QStringLiteral("Harbour  at dawn");
    OriginalSource noted = source(SourceCategory::OriginalFootage);
    noted.title.clear();
    noted.notes = QStringLiteral("shot from the pier");
    OriginalSource bare = source(SourceCategory::OriginalFootage);
    bare.title.clear();
    OriginalSource operated = titled;
    operated.creator = QStringLiteral("Ida Lens");
    const SourceSnapshot sources{{QStringLiteral("titled-id"), titled}, {QStringLiteral("noted-id"), noted}, {QStringLiteral("bare-id"), bare}, {QStringLiteral("operated-id"), operated}};
    Defaults settings;
    EXPECT_EQ(originalSourceLine(settings, entry(QStringLiteral("titled")), sources), QStringLiteral("Harbour at dawn"));
    EXPECT_EQ(originalSourceLine(settings, entry(QStringLiteral("noted")), sources), QStringLiteral("shot from the pier"));
    EXPECT_EQ(originalSourceLine(settings, entry(QStringLiteral("bare")), sources), displayName(SourceCategory::OriginalFootage));
    EXPECT_EQ(originalSourceLine(settings, entry(QStringLiteral("operated")), sources), QStringLiteral("Ida Lens"));
}

TEST(HistoryFilterTest, PlatformFilterUsesTheBrandWhileSortUsesTheStoredName)
{
    // The address names one brand, the stored platform another.
    const QList<HistoryEntry> entries{entry(QStringLiteral("z"), QStringLiteral("2024-01-01 00:00"), QStringLiteral("zzz"), QStringLiteral("https://www.youtube.com/watch?v=1")),
                                      entry(QStringLiteral("a"), QStringLiteral("2024-01-01 00:00"), QStringLiteral("aaa"), QStringLiteral("https://vimeo.com/1"))};
    const QString brand = displayPlatform(entries.at(0));
    ASSERT_NE(brand, QStringLiteral("zzz"));
    EXPECT_EQ(run(entries, {{}, brand, {}, SortColumn::Date, false}), QStringList{QStringLiteral("z")});
    EXPECT_EQ(run(entries, {{}, {}, {}, SortColumn::Platform, true}), (QStringList{QStringLiteral("a"), QStringLiteral("z")}));
    EXPECT_EQ(run(entries, {{}, QStringLiteral("zzz"), {}, SortColumn::Date, false}), QStringList{});
}

TEST(HistoryFilterTest, LabelsPlatformsAndSummary)
{
    QList<HistoryEntry> entries{entry(QStringLiteral("1")), entry(QStringLiteral("2")), entry(QStringLiteral("3")), entry(QStringLiteral("4"))};
    entries[0].projectTag = QStringLiteral("b");
    entries[1].projectTag = QStringLiteral("A");
    entries[2].projectTag = QStringLiteral("a");
    EXPECT_EQ(allLabels(entries), (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));

    entries[3].platform = QString();
    const QStringList platforms = allPlatforms(entries);
    EXPECT_EQ(platforms.size(), 1);
    EXPECT_FALSE(platforms.contains(QString()));

    // Names that differ only in case sit side by side, whatever the order of the set.
    const QList<HistoryEntry> hosts{entry(QStringLiteral("5"), {}, QStringLiteral("zeta.example")), entry(QStringLiteral("6"), {}, QStringLiteral("Mu.example")),
                                    entry(QStringLiteral("7"), {}, QStringLiteral("alpha.example")), entry(QStringLiteral("8"), {}, QStringLiteral("mu.example"))};
    const QStringList hostNames = allPlatforms(hosts);
    ASSERT_EQ(hostNames.size(), 4);
    EXPECT_EQ(hostNames.first(), QStringLiteral("alpha.example"));
    EXPECT_EQ(QSet<QString>(hostNames.begin() + 1, hostNames.begin() + 3),
              (QSet<QString>{QStringLiteral("Mu.example"), QStringLiteral("mu.example")}));
    EXPECT_EQ(hostNames.last(), QStringLiteral("zeta.example"));
    // The index gives the same choices from the platforms it worked out for its rows.
    EXPECT_EQ(Index(entries, {}).platforms(), platforms);
    const QStringList indexed = Index(hosts, {}).platforms();
    EXPECT_EQ(QSet<QString>(indexed.begin(), indexed.end()), QSet<QString>(hostNames.begin(), hostNames.end()));
    EXPECT_EQ(indexed.first(), hostNames.first());
    EXPECT_EQ(indexed.last(), hostNames.last());

    EXPECT_EQ(selectionSummary(0), QString());
    EXPECT_EQ(selectionSummary(3), QStringLiteral("3 selected"));
}

TEST(HistoryFilterTest, ProxyFormatTexts)
{
    const std::pair<ProxyQueueManager::Format, const char *> table[] = {
        {ProxyQueueManager::Format::VideoHigh, "video high"},
        {ProxyQueueManager::Format::VideoDefault, "video default"},
        {ProxyQueueManager::Format::VideoLow, "video low"},
        {ProxyQueueManager::Format::AudioHigh, "audio high"},
        {ProxyQueueManager::Format::AudioStandard, "audio standard"},
    };
    for (const auto &[format, text] : table) {
        EXPECT_EQ(ProxyQueueManager::formatText(format), QLatin1String(text));
        EXPECT_EQ(ProxyQueueManager::formatFromText(QLatin1String(text)), format);
    }
    EXPECT_FALSE(ProxyQueueManager::formatFromText(QStringLiteral("Video High")));
}
