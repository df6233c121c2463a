/*
 * Tests the helpers that read Wikidata JSON, the item id check and the list splitter, all without
 * a server. The claim tests load saved answers through fixtureEntity() and compare what each
 * reader returns for well-formed, incomplete and missing claims. The id and splitter tests use
 * small literal inputs at the edges of what is accepted.
 */
#include "../download/QStringPrinter.h"
#include "TestPaths.h"

#include "core/sources/Chunked.h"
#include "core/sources/WikidataEntity.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// EXPECT is used because gtest's ASSERT macros return void and cannot stand in a function with a
// result. A wrong file or id yields an empty object, as Qt's JSON lookups do for missing keys, so
// such a slip shows up as missing labels or claims in the caller.
QJsonObject fixtureEntity(const QString &file, const QString &id)
{
    QFile json(TestPaths::fixtures() + QStringLiteral("/wikidata/") + file);
    EXPECT_TRUE(json.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(json.readAll()).object().value(QStringLiteral("entities")).toObject()
        .value(id).toObject();
}

} // namespace

TEST(WikidataEntity, ClaimReadersFollowTheirPathAndNothingElse)
{
    const QJsonObject film = fixtureEntity(QStringLiteral("entities-lantern.json"), QStringLiteral("Q4200017"));
    const QJsonObject claims = WikidataEntity::claims(film);
    using namespace WikidataEntity;

    // The first director statement carries no value: the one-value reader gives up, the list
    // reader takes the second, and a million stays a whole number.
    EXPECT_EQ(claimEntityId(claims, QStringLiteral("P57")), std::nullopt);
    // The id is a JSON number, and Qt's default formatting of a double would turn 1000000 into
    // "1e+06".
    EXPECT_EQ(claimAllEntityIds(claims, QStringLiteral("P57")), QStringList{QStringLiteral("Q1000000")});
    EXPECT_EQ(claimEntityId(claims, QStringLiteral("P31")), QStringLiteral("Q11424"));
    EXPECT_EQ(claimStringValue(claims, QStringLiteral("P577")), QStringLiteral("+2011-09-14T00:00:00Z"));
    // A numeric-id written as text is the wrong kind; a time reader finds no time in an item.
    EXPECT_TRUE(claimAllEntityIds(claims, QStringLiteral("P400")).isEmpty());
    EXPECT_EQ(claimStringValue(claims, QStringLiteral("P31")), std::nullopt);
    // Nothing found is nullopt from the single-value readers and an empty list from the list
    // reader.
    EXPECT_EQ(claimEntityId(claims, QStringLiteral("P999")), std::nullopt);
    EXPECT_TRUE(claimAllEntityIds(claims, QStringLiteral("P999")).isEmpty());

    EXPECT_EQ(englishLabel(film), QStringLiteral("Lantern"));
    EXPECT_EQ(englishDescription(film), QStringLiteral("2011 film directed by Mara Velden"));
    const QJsonObject unlabelled = fixtureEntity(QStringLiteral("entities-lantern.json"), QStringLiteral("Q733101"));
    EXPECT_EQ(englishLabel(unlabelled), QString());
}

TEST(WikidataEntity, ItemIdsAreQAndDigitsOnly)
{
    // The whole string must be a capital Q and at least one ASCII digit. The last row uses
    // Arabic-Indic digits, which QChar::isDigit would accept.
    const std::pair<const char *, bool> cases[] = {
        {"Q42", true},     {"Q0", true},      {"Q", false},      {"q42", false}, {"P31", false},
        {"Q1&x=y", false}, {"Q12 ", false},   {"L9931", false},  {"", false},    {"Q١٢", false},
    };
    for (const auto &[id, expected] : cases)
        EXPECT_EQ(WikidataEntity::isItemId(QString::fromUtf8(id)), expected) << id;
}

TEST(WikidataEntity, ChunkedCutsRunsAndKeepsSmallSizesWhole)
{
    const QStringList five{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e")};
    // Five elements in runs of two give 2, 2 and 1. A size of zero or less means one run with
    // everything, but an empty list gives no runs at all, whatever the size.
    EXPECT_EQ(chunked(five, 2), (QList<QStringList>{five.mid(0, 2), five.mid(2, 2), five.mid(4)}));
    EXPECT_EQ(chunked(five.mid(0, 2), 0), QList<QStringList>{five.mid(0, 2)});
    EXPECT_EQ(chunked(five.mid(0, 2), -1), QList<QStringList>{five.mid(0, 2)});
    EXPECT_TRUE(chunked(QStringList(), 0).isEmpty());
    EXPECT_TRUE(chunked(QStringList(), 50).isEmpty());
}
