#include "core/history/HistoryFileLookup.h"
#include "core/records/HistoryEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HistoryFileLookupTest, FindsTheFileInTheLibraryFolder)
{
    QTemporaryDir root;
    const QString library = root.filePath(QStringLiteral("library"));
    QDir().mkpath(library);
    for (const char *name : {"clip.mp4", "its name.mp4", "other [abc123].mp4", "twin's.mp4", "twins.mp4",
                             "_proxies/deep_proxy_draft.mp4"}) {
        QDir(library).mkpath(QFileInfo(QDir(library).filePath(QLatin1String(name))).path());
        QFile file(QDir(library).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFile outside(root.filePath(QStringLiteral("outside.mp4")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    QFile::link(QDir(library).filePath(QStringLiteral("gone.mp4")), QDir(library).filePath(QStringLiteral("broken.mp4")));

    struct Case
    {
        const char *filename;
        const char *videoId;
        const char *expected; // relative to the library, "" for nothing
    };
    const Case cases[] = {
        {"clip.mp4", "", "clip.mp4"},
        {"it's name.mp4", "", "its name.mp4"},
        {"renamed.mp4", "abc123", "other [abc123].mp4"},
        {"missing.mp4", "", ""},
        {"missing.mp4", "zzz", ""},
        {"broken.mp4", "", "broken.mp4"},
        {"", "", ""},
        {"..", "", ""},
        {"../outside.mp4", "", ""},
        {"a/b", "", ""},
        {"..", "abc123", "other [abc123].mp4"},
        {"twin's.mp4", "", "twin's.mp4"},             // the exact name wins over its twin
        {"nothing.mp4", "proxies", "_proxies"},       // any top-level item, a folder too
        {"nothing.mp4", "deep", ""},                  // nothing below the top level
    };
    for (const Case &c : cases) {
        HistoryEntry entry;
        entry.filename = QLatin1String(c.filename);
        entry.videoId = QLatin1String(c.videoId);
        const auto found = HistoryFileLookup::findFile(entry, library, {entry.filename});
        if (*c.expected == '\0')
            EXPECT_FALSE(found) << c.filename << " " << found.value_or(QString()).toStdString();
        else
            EXPECT_EQ(found.value_or(QString()), QDir(library).filePath(QLatin1String(c.expected))) << c.filename;
    }

    HistoryEntry entry;
    entry.filename = QStringLiteral("clip.mp4");
    entry.videoId = QStringLiteral("clip");
    EXPECT_FALSE(HistoryFileLookup::findFile(entry, root.filePath(QStringLiteral("no such library")), {}));
}

// Engine ids of pages without their own extractor are short words: the id search must neither
// take a word inside another name nor another download's file, yet still find a renamed one.
TEST(HistoryFileLookupTest, IdSearchTakesOnlyAnUnloggedNameHoldingTheWholeId)
{
    QTemporaryDir root;
    const QString library = root.path();
    for (const char *name : {"Colour bars in VP9 [clip] 2024.mp4", "Cornerstone drums.mp3", "page-10.mp4",
                             "Harbour moved - clip.mp4", "Tone [tone].mp3", "tone test (tone).m4a"}) {
        QFile file(QDir(library).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The log: one row per file it names; the first row's file is present, the others are not.
    const QList<std::pair<const char *, const char *>> log = {
        {"Colour bars in VP9 [clip] 2024.mp4", "clip"},
        {"Harbour at dawn [clip].mp4", "clip"},
        {"Night song by the sea [tone].mp3", "tone"},
        {"Tone [tone].mp3", "tone"},
        {"Page one [page-1].mp4", "page-1"},
    };
    QList<HistoryEntry> entries;
    for (const auto &[filename, id] : log) {
        HistoryEntry entry;
        entry.filename = QLatin1String(filename);
        entry.videoId = QLatin1String(id);
        entries.append(entry);
    }
    const LoggedNames logged = HistoryEntries::loggedNames(entries);
    const char *expected[] = {
        "Colour bars in VP9 [clip] 2024.mp4",
        "Harbour moved - clip.mp4", // renamed, still found by its id; never the other row's file
        "tone test (tone).m4a",     // not "Cornerstone", nor the logged "Tone [tone].mp3"
        "Tone [tone].mp3",
        "", // "page-10" does not hold "page-1"
    };
    // One look-up, and the listing the history list makes once for all its entries, with and
    // without the claimed names left out of its id search.
    const HistoryFileLookup::Listing forAll(HistoryFileLookup::listFolder(library),
                                            HistoryFileLookup::Listing::Lookups::Many);
    const HistoryFileLookup::Listing unclaimed(HistoryFileLookup::listFolder(library),
                                               HistoryFileLookup::Listing::Lookups::Many, &logged);
    // Listed before the names were known, its id search made once they were.
    HistoryFileLookup::Listing listedFirst = HistoryFileLookup::Listing::ofFolder(library);
    listedFirst.indexRuns(&logged);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        for (const auto &found : {HistoryFileLookup::findFile(entries.at(i), library, logged),
                                  HistoryFileLookup::findFileIn(entries.at(i), library, forAll, logged),
                                  HistoryFileLookup::findFileIn(entries.at(i), library, unclaimed, logged),
                                  HistoryFileLookup::findFileIn(entries.at(i), library, listedFirst, logged)}) {
            if (*expected[i] == '\0')
                EXPECT_FALSE(found) << entries.at(i).filename.toStdString() << " "
                                    << found.value_or(QString()).toStdString();
            else
                EXPECT_EQ(found.value_or(QString()), QDir(library).filePath(QLatin1String(expected[i])))
                    << entries.at(i).filename.toStdString();
        }
    }

    struct Token
    {
        const char *name;
        const char *id;
        bool holds;
    };
    const Token tokens[] = {
        {"Cornerstone drums.mp3", "tone", false}, {"a [tone].mp3", "tone", true},  {"tone.mp3", "tone", true},
        {"x_tone", "tone", true},                 {"page-10.mp4", "page-1", false}, {"tonetone tone", "tone", true},
        {"Étone", "tone", false},                 {"tone", "", false},
    };
    for (const Token &t : tokens)
        EXPECT_EQ(HistoryFileLookup::holdsIdToken(QString::fromUtf8(t.name), QString::fromLatin1(t.id)), t.holds) << t.name;
}

// The listing keeps its names in one text: a name is only ever itself, never a neighbour's part
// or two names read across their join, whichever way the listing was made.
TEST(HistoryFileLookupTest, AListingHoldsEachNameWholeAndNothingElse)
{
    QTemporaryDir root;
    const QStringList names{QStringLiteral("clip.mp4"), QStringLiteral("clip.mp4.part"), QStringLiteral("a"),
                            QStringLiteral("b [id7]"), QStringLiteral("Zürich [tag9].mp4"),
                            QString::fromUtf8("\xF0\x9F\x8E\xB5 Песня [ж7].mp3"), QStringLiteral("x")};
    for (const QString &name : names) {
        QFile file(QDir(root.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char *name;
        bool listed;
    };
    const Case cases[] = {
        {"clip.mp4", true},  {"clip.mp4.part", true}, {"clip.mp", false},    {"lip.mp4", false},
        {"a", true},         {"x", true},             {"a/b [id7]", false},  {"Zürich [tag9].mp4", true},
        {"zürich [tag9].mp4", false}, {"", false},    {"b [id7]/", false},
        // Beyond the basic plane, and a name that differs from a listed one in a character beyond ASCII only.
        {"\xF0\x9F\x8E\xB5 Песня [ж7].mp3", true}, {"\xF0\x9F\x8E\xB6 Песня [ж7].mp3", false},
        {"\xF0\x9F\x8E\xB5 Песня [ж8].mp3", false},
    };
    for (const auto lookups : {HistoryFileLookup::Listing::Lookups::Few, HistoryFileLookup::Listing::Lookups::Many}) {
        std::vector<HistoryFileLookup::Listing> listings;
        listings.push_back(HistoryFileLookup::Listing(names, lookups));
        listings.push_back(HistoryFileLookup::Listing::ofFolder(root.path(), lookups));
        if (lookups == HistoryFileLookup::Listing::Lookups::Many) {
            listings.push_back(HistoryFileLookup::Listing::ofFolder(root.path()));
            listings.back().indexRuns(nullptr);
        }
        for (const auto &listing : listings) {
            for (const Case &c : cases) {
                EXPECT_EQ(listing.contains(QString::fromUtf8(c.name)), c.listed) << c.name;
                EXPECT_EQ(listing.containsUtf8(c.name), c.listed) << c.name;
            }
            // The last name and the first are read to their own ends.
            EXPECT_EQ(listing.firstHoldingToken(QStringLiteral("x")), QStringLiteral("x"));
            EXPECT_EQ(listing.firstHoldingToken(QStringLiteral("tag9")), QStringLiteral("Zürich [tag9].mp4"));
            EXPECT_EQ(listing.firstHoldingToken(QStringLiteral("id7")), QStringLiteral("b [id7]"));
            EXPECT_EQ(listing.firstHoldingToken(QString::fromUtf8("ж7")), names.at(5));
            EXPECT_FALSE(listing.firstHoldingToken(QString::fromUtf8("ж")));
            // Every run of the id must stand in the one name, as a token there.
            EXPECT_FALSE(listing.firstHoldingToken(QStringLiteral("a-x")));
            EXPECT_FALSE(listing.firstHoldingToken(QStringLiteral("mp4.part.x")));
            EXPECT_EQ(listing.firstHoldingToken(QStringLiteral("mp4.part")), QStringLiteral("clip.mp4.part"));
            EXPECT_EQ(listing.firstHoldingToken(QStringLiteral("clip"), {QStringLiteral("clip.mp4")}),
                      QStringLiteral("clip.mp4.part"));
            // The quick test of an ASCII id rules out only what the search would not find, and
            // rules out an id that a listing made for many look-ups holds no run of.
            for (const char *id : {"x", "tag9", "id7", "a-x", "mp4.part.x", "mp4.part", "--", "", "nothere", "id7-nothere"}) {
                if (!listing.mayHoldAsciiToken(id))
                    EXPECT_FALSE(listing.firstHoldingToken(QString::fromLatin1(id))) << id;
            }
            EXPECT_TRUE(listing.mayHoldAsciiToken("mp4.part"));
            if (lookups == HistoryFileLookup::Listing::Lookups::Many) {
                EXPECT_FALSE(listing.mayHoldAsciiToken("nothere"));
                EXPECT_FALSE(listing.mayHoldAsciiToken("id7-nothere"));
            }
        }
    }
    EXPECT_FALSE(HistoryFileLookup::Listing({}, HistoryFileLookup::Listing::Lookups::Many).contains(QString()));
    EXPECT_FALSE(HistoryFileLookup::Listing({}, HistoryFileLookup::Listing::Lookups::Many).firstHoldingToken(QStringLiteral("a")));

    // Names the rows claim are kept without their texts: each is still listed, and the id search,
    // asked with the same names excluded, answers as a listing that kept them all.
    const LoggedNames claimed{QStringLiteral("clip.mp4"), QStringLiteral("a"), QStringLiteral("Zürich [tag9].mp4"),
                              QString::fromUtf8("\xF0\x9F\x8E\xB5 Песня [ж7].mp3"), QStringLiteral("not listed.mp4")};
    const HistoryFileLookup::Listing whole(names, HistoryFileLookup::Listing::Lookups::Many);
    std::vector<HistoryFileLookup::Listing> withoutClaimed;
    withoutClaimed.push_back(HistoryFileLookup::Listing(names, HistoryFileLookup::Listing::Lookups::Many, &claimed));
    withoutClaimed.push_back(HistoryFileLookup::Listing::ofFolder(root.path()));
    withoutClaimed.back().indexRuns(&claimed);
    for (const auto &listing : withoutClaimed) {
        for (const Case &c : cases) {
            EXPECT_EQ(listing.contains(QString::fromUtf8(c.name)), c.listed) << c.name;
            EXPECT_EQ(listing.containsUtf8(c.name), c.listed) << c.name;
        }
        EXPECT_FALSE(listing.contains(QStringLiteral("not listed.mp4")));
        for (const char *id : {"x", "tag9", "id7", "\xD0\xB6\x37", "clip", "mp4", "part", "a"}) {
            const QString text = QString::fromUtf8(id);
            EXPECT_EQ(listing.firstHoldingToken(text, claimed), whole.firstHoldingToken(text, claimed)) << id;
        }
        EXPECT_EQ(listing.firstHoldingToken(QStringLiteral("clip"), claimed), QStringLiteral("clip.mp4.part"));
    }
}
