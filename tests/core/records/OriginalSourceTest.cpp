/*
 * Checks how a source record is turned into JSON and back, and into the one line of text shown for
 * it. The JSON tests start from a full record or from the smallest valid object and change one
 * thing at a time, to tell what is tolerated from what makes the whole record fail. The display
 * test builds a table of records with their expected lines and runs it in one loop at the end.
 */
#include "core/records/OriginalSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

OriginalSource fullRecord()
{
    OriginalSource s;
    s.keyType = QStringLiteral("video_id");
    s.sourceType = SourceCategory::OriginalFootage;
    // The quotes and the line break have to be escaped in JSON. An unescaped break would split the
    // record in a file that holds one event per line.
    s.title = QStringLiteral("Harbour \"Town\"\nat night");
    s.year = QStringLiteral("2008");
    s.director = QStringLiteral("d");
    s.studio = QStringLiteral("s");
    s.developer = QStringLiteral("dev");
    s.platform = QStringLiteral("p");
    s.season = QStringLiteral("2");
    s.episode = QStringLiteral("5");
    s.episodeTitle = QStringLiteral("Pilot");
    s.outlet = QStringLiteral("o");
    s.provider = QStringLiteral("pr");
    s.agency = QStringLiteral("ag");
    // One letter outside ASCII and one character outside the 16-bit range, which QString holds as
    // two units, so both must survive the trip through UTF-8.
    s.creator = QStringLiteral("Zo\u00eb \U0001F3A5");
    s.album = QStringLiteral("al");
    s.sourceDescription = QStringLiteral("sd");
    s.assetId = QStringLiteral("123");
    s.wikidataId = QStringLiteral("Q42");
    s.license = QStringLiteral("CC BY");
    s.notes = QString(); // present but empty
    s.obtainedURL = QStringLiteral("https://example.org/a?b=c");
    s.addedDate = QStringLiteral("2026-12-11 11:20");
    return s;
}

// Holds the four required members and nothing else, so taking out any one of them must make
// decoding fail.
QJsonObject minimalJson()
{
    return QJsonDocument::fromJson(R"({"keyType":"filename","sourceType":"stock","title":"Gulls",
                                       "addedDate":"2026-12-11 11:20"})")
        .object();
}

} // namespace

TEST(OriginalSourceTest, JsonRoundTripKeepsEveryFieldAndEmptyPresentTexts)
{
    const OriginalSource record = fullRecord();
    // Goes through text and not just a QJsonObject, so that escaping and encoding are tested too.
    const QByteArray text = QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact);
    const std::optional<OriginalSource> back = OriginalSource::fromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record);
    // toString() returns its argument when the value is not a string. A member left out or written
    // as null would therefore give "absent" and fail.
    EXPECT_EQ(record.toJson().value(QLatin1String("notes")).toString(QStringLiteral("absent")), QString());
    EXPECT_EQ(record.toJson().value(QLatin1String("sourceType")).toString(), QStringLiteral("original_footage"));
}

TEST(OriginalSourceTest, AbsentFieldsAreLeftOutNotWrittenAsNull)
{
    const std::optional<OriginalSource> record = OriginalSource::fromJson(minimalJson());
    ASSERT_TRUE(record);
    QStringList keys = record->toJson().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("addedDate"), QStringLiteral("keyType"),
                                 QStringLiteral("sourceType"), QStringLiteral("title")}));
}

// A category that is not known reads as Manual and does not reject the record. Matching is by
// exact case: "Film_TV" is not "film_tv" and so becomes Manual.
TEST(OriginalSourceTest, CategoriesReadTolerantly)
{
    const struct
    {
        const char *stored;
        SourceCategory category;
    } cases[] = {
        {"photo", SourceCategory::Stock},   {"online", SourceCategory::Manual},
        {"news", SourceCategory::Manual},   {"hologram", SourceCategory::Manual},
        {"Film_TV", SourceCategory::Manual}, {"game", SourceCategory::Game},
    };
    for (const auto &c : cases) {
        QJsonObject json = minimalJson();
        json.insert(QLatin1String("sourceType"), QLatin1String(c.stored));
        const std::optional<OriginalSource> record = OriginalSource::fromJson(json);
        ASSERT_TRUE(record) << c.stored;
        EXPECT_EQ(record->sourceType, c.category) << c.stored;
    }
}

// A null optional member counts as absent, and an unknown one is ignored whatever its type.
// Neither keeps "creator" from being read.
TEST(OriginalSourceTest, NullAndUnknownMembersAreTolerated)
{
    QJsonObject json = minimalJson();
    json.insert(QLatin1String("year"), QJsonValue::Null);
    json.insert(QLatin1String("rating"), 5);
    json.insert(QLatin1String("creator"), QStringLiteral("Ana"));
    const std::optional<OriginalSource> record = OriginalSource::fromJson(json);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->year, std::nullopt);
    EXPECT_EQ(record->creator, QStringLiteral("Ana"));
}

// One bad member rejects the record as a whole. Null is refused for the required title, and a
// number is not turned into text: a year of 1989 without quotes fails.
TEST(OriginalSourceTest, MissingRequiredMembersAndWrongTypesFail)
{
    const struct
    {
        const char *key;
        QJsonValue value; // undefined: remove the key
    } cases[] = {
        {"keyType", QJsonValue::Undefined},    {"sourceType", QJsonValue::Undefined},
        {"title", QJsonValue::Undefined},      {"addedDate", QJsonValue::Undefined},
        {"title", QJsonValue::Null},           {"sourceType", 3},
        {"sourceType", QJsonObject()},         {"year", 1989},
        {"notes", QJsonArray()},               {"keyType", false},
    };
    for (const auto &c : cases) {
        QJsonObject json = minimalJson();
        if (c.value.isUndefined())
            json.remove(QLatin1String(c.key));
        else
            json.insert(QLatin1String(c.key), c.value);
        EXPECT_EQ(OriginalSource::fromJson(json), std::nullopt) << c.key;
    }
}

TEST(OriginalSourceTest, DisplayLines)
{
    // Leaves addedDate unset, since the display line does not depend on it.
    const auto make = [](SourceCategory category, const QString &title) {
        OriginalSource s;
        s.keyType = QStringLiteral("video_id");
        s.sourceType = category;
        s.title = title;
        return s;
    };
    // Forty of one letter and forty of another, so the first 50 are 40 n and 10 m and a cut at the
    // wrong place changes the text.
    const QString notes80 = QString(40, QLatin1Char('n')) + QString(40, QLatin1Char('m'));
    // A letter and a combining accent: two QChars that make one visible character.
    const QString eAcute = QStringLiteral("e\u0301");

    struct Case
    {
        const char *what;
        OriginalSource source;
        QString expected;
    };
    std::vector<Case> cases;
    {
        OriginalSource s = make(SourceCategory::FilmTV, QStringLiteral("Night Train"));
        s.year = QStringLiteral("1989");
        s.studio = QStringLiteral("Northlight");
        s.director = QStringLiteral("not shown");
        cases.push_back({"film", s, QStringLiteral("Night Train (1989, Northlight)")});
    }
    {
        OriginalSource s = make(SourceCategory::TV, QStringLiteral("Harbour Town"));
        s.year = QStringLiteral("2008");
        s.season = QStringLiteral("2");
        s.episode = QStringLiteral("5");
        s.episodeTitle = QStringLiteral("Pilot");
        s.studio = QStringLiteral("network not shown");
        cases.push_back({"tv", s, QStringLiteral("Harbour Town (2008, S2E5 \"Pilot\")")});
        // Without a season the episode number is dropped as well, while the episode title stays.
        s.season.reset();
        cases.push_back({"tv without season", s, QStringLiteral("Harbour Town (2008, \"Pilot\")")});
        s.episodeTitle.reset();
        cases.push_back({"tv with only an episode", s, QStringLiteral("Harbour Town (2008)")});
        s.season = QStringLiteral("3");
        // Empty text counts as absent, so this shows S3 and not S3E.
        s.episode = QString();
        cases.push_back({"tv with an empty episode", s, QStringLiteral("Harbour Town (2008, S3)")});
    }
    {
        OriginalSource s = make(SourceCategory::Game, QStringLiteral("Skyward"));
        s.developer = QStringLiteral("Kite");
        s.year = QString();
        cases.push_back({"game, empty year", s, QStringLiteral("Skyward (Kite)")});
    }
    {
        // One record is shown under three categories to compare their order. Stock gives provider,
        // creator, agency. Music puts the creator first and leaves the agency out, and original
        // footage sets the studio between creator and provider.
        OriginalSource s = make(SourceCategory::Stock, QStringLiteral("Gulls"));
        s.provider = QStringLiteral("P");
        s.creator = QStringLiteral("C");
        s.agency = QStringLiteral("A");
        cases.push_back({"stock", s, QStringLiteral("Gulls (P, C, A)")});
        s.sourceType = SourceCategory::Music;
        cases.push_back({"music", s, QStringLiteral("Gulls (C, P)")});
        s.sourceType = SourceCategory::OriginalFootage;
        s.studio = QStringLiteral("S");
        cases.push_back({"original footage", s, QStringLiteral("Gulls (C, S, P)")});
    }
    {
        OriginalSource s = make(SourceCategory::Manual, QStringLiteral("Clip"));
        s.creator = QStringLiteral("Ana");
        s.notes = QStringLiteral("not shown");
        cases.push_back({"manual with creator and notes", s, QStringLiteral("Clip (Ana)")});
        // Notes are used only when there is no creator, and an empty creator counts as none.
        s.creator = QString();
        s.notes = notes80;
        cases.push_back({"manual, long notes", s, QStringLiteral("Clip (") + notes80.left(50) + QStringLiteral("...)")});
        // The limit is inclusive: 50 characters are shown whole, and the dots come from 51 on.
        s.notes = notes80.left(50);
        cases.push_back({"manual, notes of exactly 50", s, QStringLiteral("Clip (") + notes80.left(50) + QLatin1Char(')')});
        // 51 visible characters are 102 QChars. Counting QChars would keep 25 of them, but the
        // expected line keeps 50.
        s.notes = eAcute.repeated(51);
        cases.push_back({"manual, notes cut by characters", s,
                         QStringLiteral("Clip (") + eAcute.repeated(50) + QStringLiteral("...)")});
    }
    cases.push_back({"no parts", make(SourceCategory::Stock, QStringLiteral("Alone")), QStringLiteral("Alone")});
    {
        OriginalSource s = make(SourceCategory::FilmTV, QString());
        s.year = QStringLiteral("1989");
        // The space before the bracket stays even when the title is empty.
        cases.push_back({"empty title with parts", s, QStringLiteral(" (1989)")});
    }

    for (const Case &c : cases)
        EXPECT_EQ(c.source.displayLine(), c.expected) << c.what;
}
