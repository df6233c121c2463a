/*
 * Checks which Wikidata items count as music and how a title query orders them. The gate cases
 * pass hand-built claims and a description to MusicEntityGate and compare a single yes or no. The
 * ranking cases build results with item(), give them to MusicRanking or rankMusicResults, and
 * compare what comes out, so one assertion covers both what was dropped and the order of the rest.
 * No network is involved.
 */
#include "../download/QStringPrinter.h"

#include "core/sources/MusicEntityGate.h"
#include "core/sources/MusicRanking.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The nesting runs from property to statement list, mainsnak, datavalue, value and numeric-id. It
// has to match what the claim readers walk through, or a case would test an item without usable
// claims.
QJsonObject claimsWith(const QString &property, qint64 numericId)
{
    const QJsonObject value{{QStringLiteral("numeric-id"), numericId}};
    const QJsonObject statement{
        {QStringLiteral("mainsnak"),
         QJsonObject{{QStringLiteral("datavalue"), QJsonObject{{QStringLiteral("value"), value}}}}}};
    return {{property, QJsonArray{statement}}};
}

QStringList labelsOf(const QList<WikidataSearchResult> &results)
{
    QStringList labels;
    for (const auto &result : results)
        labels.append(result.label);
    return labels;
}

// The static counter gives each result its own id, so two results with equal labels still differ.
// The numbers depend on which tests ran earlier in the process, so an expectation should not spell
// one out.
WikidataSearchResult item(const char *label, const char *description)
{
    static int next = 1;
    return {QStringLiteral("Q%1").arg(next++), QString::fromUtf8(label), QString::fromUtf8(description)};
}

} // namespace

TEST(MusicEntityGate, ExclusionsFirstThenClassesClaimsAndWords)
{
    struct Case
    {
        const char *name;
        QJsonObject claims;
        const char *description;
        bool allowed;
    };
    // Rows come in contrasting pairs. A P175 claim is enough with an empty description, yet the
    // same claim is refused once the words say "human being", and a music class does not save a
    // list article. With no claims at all, the words "EP by a band" are enough.
    const Case cases[] = {
        {"a list with a music class", claimsWith(QStringLiteral("P31"), 7366), "Wikimedia list article", false},
        {"a music subclass", claimsWith(QStringLiteral("P279"), 134556), "", true},
        {"a performer claim, no words", claimsWith(QStringLiteral("P175"), 1), "", true},
        {"a performer claim of a person", claimsWith(QStringLiteral("P175"), 1), "human being", false},
        {"a record label claim", claimsWith(QStringLiteral("P264"), 9), "thing", true},
        {"a folk singer", claimsWith(QStringLiteral("P31"), 5), "folk singer", false},
        {"an EP by a band", {}, "EP by a band", true},
        {"nothing musical", claimsWith(QStringLiteral("P31"), 11424), "2011 film", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MusicEntityGate::isAllowedMusicEntity(c.claims, QString::fromUtf8(c.description)), c.allowed)
            << c.name;
    }
}

TEST(MusicRanking, WorkedExampleKeepsTheSongAndTheLiveSingle)
{
    const MusicRanking ranking(QStringLiteral("Blue River"));
    const auto song = item("Blue River", "song by a folk duo");
    const auto live = item("Blue River Live", "single by a folk duo");
    const auto leadingThe = item("The Blue River", "song by a folk duo");
    const auto album = item("Blue River Sessions", "studio album by a folk duo");

    EXPECT_EQ(ranking.score(song), 208);
    EXPECT_EQ(ranking.score(live), 114);
    EXPECT_EQ(ranking.score(album), 48 + 28 - 28 - 14);
    // The input is in the reverse of the expected order, so only the scores (208 before 114) can
    // put the song first. "The Blue River" goes because a two-token query must open the label, and
    // the album goes although its score is 34.
    EXPECT_EQ(labelsOf(ranking.rank({leadingThe, album, live, song})),
              (QStringList{QStringLiteral("Blue River"), QStringLiteral("Blue River Live")}));
}

TEST(MusicRanking, TokenMatchDependsOnHowManyTokensTheQueryHas)
{
    struct Case
    {
        const char *query;
        const char *label;
        bool match;
    };
    // In the three-token rows "of" and "the" are not required: "River Blue Song" holds song, blue
    // and river in another order and matches, while "Blue River" lacks song and does not.
    const Case cases[] = {
        {"?!", "anything at all", true},                 // no tokens
        {"Lantern", "The Lantern Song", true},           // one token: any hit
        {"Lantern", "Lamp", false},
        {"the", "Over the Hill", true},                  // only stop words: they are the tokens
        {"Blue River", "Blue River Live", true},         // two: the label begins with the query
        {"Blue River", "The Blue River", false},
        {"Song of the Blue River", "River Blue Song", true}, // three: every token anywhere
        {"Song of the Blue River", "Blue River", false},
    };
    for (const Case &c : cases) {
        const MusicRanking ranking(QString::fromUtf8(c.query));
        EXPECT_EQ(ranking.isTokenMatch(QString::fromUtf8(c.label)), c.match) << c.query << " / " << c.label;
    }
    EXPECT_TRUE(MusicRanking(QStringLiteral("?!")).tokens().isEmpty());
    EXPECT_EQ(MusicRanking(QStringLiteral("the")).tokens(), QStringList{QStringLiteral("the")});
}

TEST(MusicRanking, AnExactlyNamedSingleIsDroppedForShortQueriesOnly)
{
    const auto single2 = item("Blue River", "single by Ann Lee");
    const auto track2 = item("Blue River Demo", "song by Ann Lee");
    // With two words, a single whose label equals the query is left out and the longer "Blue River
    // Demo" stays. The three-word query below has the same kind of exact match and keeps it.
    EXPECT_EQ(labelsOf(rankMusicResults({single2, track2}, QStringLiteral("Blue River"))),
              QStringList{QStringLiteral("Blue River Demo")});

    const auto single3 = item("Blue River Rising", "single by Ann Lee");
    EXPECT_EQ(labelsOf(rankMusicResults({single3}, QStringLiteral("Blue River Rising"))),
              QStringList{QStringLiteral("Blue River Rising")});
}

TEST(MusicRanking, EqualScoresPutTheShorterLabelFirstInPerceivedCharacters)
{
    // "Noe\u0308l" is five code units but four characters as a reader sees them.
    const auto longer = item("Noels", "song");
    const auto combining = item("Noe\xcc\x88l", "song");
    const auto first = item("abc", "song");
    const auto second = item("xyz", "song");
    // A query without tokens matches every label, which leaves length to decide. Counted in code
    // units, "Noels" and the combining form would tie at five; counted as characters it is five
    // against four.
    EXPECT_EQ(labelsOf(rankMusicResults({longer, first, combining, second}, QStringLiteral("?!"))),
              (QStringList{QStringLiteral("abc"), QStringLiteral("xyz"), QString::fromUtf8("Noe\xcc\x88l"),
                           QStringLiteral("Noels")}));
}

TEST(MusicRanking, TracksWinOverLooseMatchesAndAlbumsNeverComeOut)
{
    const auto track = item("Harbor", "track by a band");
    const auto loose = item("Harbor", "radio edit");
    const auto mixtape = item("Harbor", "mixtape by a band");
    EXPECT_EQ(rankMusicResults({loose, mixtape, track}, QStringLiteral("Harbor")), QList{track});
    // The loose match comes out only once no track is among the results; the call above has the
    // same two plus the track and returns the track alone.
    EXPECT_EQ(rankMusicResults({loose, mixtape}, QStringLiteral("Harbor")), QList{loose});
    EXPECT_TRUE(rankMusicResults({mixtape}, QStringLiteral("Harbor")).isEmpty());
    EXPECT_TRUE(rankMusicResults({track}, QStringLiteral("Lantern")).isEmpty());
}
