/*
 * Pins the exact text of citations built from matched sources and original-source records in MLA,
 * Chicago, APA and Plain. Small builder functions return filled records by value, and the tests
 * narrow their own copies by clearing or overwriting single fields. Most tests walk a table of
 * inputs and expected strings and compare whole results, so punctuation, order and spacing are
 * part of what is fixed. The later tests take the building blocks alone: the choice of form, the
 * creator's name, the shortened address, the date parts and the platform name. The tests share
 * only constants, so their order does not matter.
 */
#include "core/report/SourceCitation.h"

#include <gtest/gtest.h>

using namespace ProjectAnalysis;

namespace {

// The two leading "@" signs are deliberate: citations built from this source must print "ann", so
// the stripping is exercised along the way. No original source is set, which makes formatCitation
// describe the online video alone until a test adds one.
MatchedSource harbour()
{
    MatchedSource source;
    source.displayName = QStringLiteral("@@ann");
    source.fullTitle = QStringLiteral("Harbour Lights");
    source.filename = QStringLiteral("harbour.mp4");
    source.videoId = QStringLiteral("abc");
    source.sourceURL = QStringLiteral("https://www.youtube.com/watch?v=abc");
    source.downloadDate = QStringLiteral("2024-03-05 14:20");
    return source;
}

// Sets only what the records below have in common. Rows that test missing values call it directly
// and rely on the year, creator and other details staying unset, so a default added here would
// change their expected text.
OriginalSource work(SourceCategory category, const QString &title)
{
    OriginalSource os;
    os.keyType = QStringLiteral("video_id");
    os.sourceType = category;
    os.title = title;
    return os;
}

OriginalSource film()
{
    OriginalSource os = work(SourceCategory::FilmTV, QStringLiteral("The Lantern Keeper"));
    os.year = QStringLiteral("1997");
    os.director = QStringLiteral("Ana Ruiz");
    os.studio = QStringLiteral("Greyhollow");
    return os;
}

// Season and episode are printed joined, "2" and "5" giving "S2E5". The episode title "Tide" is
// expected only in the Plain citation and in the footage note; the MLA, Chicago and APA rows leave
// it out.
OriginalSource series()
{
    OriginalSource os = work(SourceCategory::TV, QStringLiteral("Night Desk"));
    os.year = QStringLiteral("2019");
    os.studio = QStringLiteral("KTV");
    os.season = QStringLiteral("2");
    os.episode = QStringLiteral("5");
    os.episodeTitle = QStringLiteral("Tide");
    return os;
}

OriginalSource game()
{
    OriginalSource os = work(SourceCategory::Game, QStringLiteral("Lumen"));
    os.year = QStringLiteral("2021");
    os.developer = QStringLiteral("Kite Works");
    os.platform = QStringLiteral("PC");
    return os;
}

// Provider and agency hold different names so that the expected text shows which one was used.
// MLA, Chicago and Plain print the agency, while APA prints the provider in brackets after the
// title and the agency at the end.
OriginalSource stock()
{
    OriginalSource os = work(SourceCategory::Stock, QStringLiteral("Waves"));
    os.year = QStringLiteral("2020");
    os.creator = QStringLiteral("Jo Park");
    os.provider = QStringLiteral("Pond5");
    os.agency = QStringLiteral("Ocean Media");
    os.assetId = QStringLiteral("12345");
    return os;
}

// The provider "Tunes" turns up only in the footage note, since the citations name the agency. The
// license is expected in MLA, Chicago and Plain but not in APA.
OriginalSource music()
{
    OriginalSource os = work(SourceCategory::Music, QStringLiteral("Blue Hour"));
    os.year = QStringLiteral("2018");
    os.creator = QStringLiteral("Mara");
    os.provider = QStringLiteral("Tunes");
    os.agency = QStringLiteral("Artlist");
    os.license = QStringLiteral("CC BY");
    return os;
}

OriginalSource manual()
{
    OriginalSource os = work(SourceCategory::Manual, QStringLiteral("Street"));
    os.year = QStringLiteral("2022");
    os.creator = QStringLiteral("Lee");
    return os;
}

// The creator and studio matter only to the footage note; the citation rows for this category
// expect just the title and the year.
OriginalSource footage()
{
    OriginalSource os = work(SourceCategory::OriginalFootage, QStringLiteral("Pier"));
    os.year = QStringLiteral("2023");
    os.creator = QStringLiteral("Ines");
    os.studio = QStringLiteral("Own");
    return os;
}

// Edits the by-value copy through the callable and returns it, so a table row can state its one
// difference in place. The callable must take its argument by reference: with a by-value parameter
// it would still compile, but the change would be lost.
template <typename Change>
OriginalSource changed(OriginalSource os, Change change)
{
    change(os);
    return os;
}

const CitationStyle mla = CitationStyle::Mla;
const CitationStyle chicago = CitationStyle::Chicago;
const CitationStyle apa = CitationStyle::Apa;
const CitationStyle plain = CitationStyle::Plain;

} // namespace

// A missing date is handled by style: MLA, Chicago and Plain drop it together with its separator
// or parentheses, while APA writes "(n.d.)" in its place. Plain is also the only style here that
// shortens the date to month and year and puts the address on a line of its own.
TEST(CitationFormattingTest, OnlineVideoInEachStyleWithAndWithoutADate)
{
    MatchedSource undated = harbour();
    undated.downloadDate = QStringLiteral("2024/03/05 14:20"); // slashes give no date parts
    const QString url = QStringLiteral("https://www.youtube.com/watch?v=abc");
    const struct
    {
        MatchedSource source;
        CitationStyle style;
        QString expected;
    } cases[] = {
        {harbour(), mla, QStringLiteral("ann. \"Harbour Lights.\" YouTube, 5 Mar. 2024, ") + url + QStringLiteral(".")},
        {harbour(), chicago, QStringLiteral("ann. \"Harbour Lights.\" YouTube video. March 5, 2024. ") + url + QStringLiteral(".")},
        {harbour(), apa, QStringLiteral("ann. (2024, March 5). Harbour Lights [Video]. YouTube. ") + url},
        {harbour(), plain, QStringLiteral("ann \u2014 \"Harbour Lights\" on YouTube (Mar. 2024)\n") + url},
        {undated, mla, QStringLiteral("ann. \"Harbour Lights.\" YouTube, ") + url + QStringLiteral(".")},
        {undated, chicago, QStringLiteral("ann. \"Harbour Lights.\" YouTube video. ") + url + QStringLiteral(".")},
        {undated, apa, QStringLiteral("ann. (n.d.). Harbour Lights [Video]. YouTube. ") + url},
        {undated, plain, QStringLiteral("ann \u2014 \"Harbour Lights\" on YouTube\n") + url},
    };
    // EXPECT_EQ does not end the test, so one run reports each row that fails. The style is added
    // to the message because the loop itself gives no hint of the row.
    for (const auto &c : cases)
        EXPECT_EQ(formatCitation(c.source, c.style), c.expected) << qPrintable(toString(c.style));
}

TEST(CitationFormattingTest, MediumFollowsThePlatformAndEmptyAddressesKeepTheirPlace)
{
    // The filename is still harbour.mp4, so the audio wording can only come from the address. The
    // platform sets both the bracketed APA word and the noun that Chicago puts after the platform
    // name.
    MatchedSource song = harbour();
    song.sourceURL = QStringLiteral("https://soundcloud.com/mara/blue-hour");
    EXPECT_EQ(formatCitation(song, apa),
              QStringLiteral("ann. (2024, March 5). Harbour Lights [Audio]. SoundCloud. https://soundcloud.com/mara/blue-hour"));
    EXPECT_EQ(formatCitation(song, chicago),
              QStringLiteral("ann. \"Harbour Lights.\" SoundCloud audio. March 5, 2024. https://soundcloud.com/mara/blue-hour."));

    // No known platform matches this host, so the file extension decides. The capitals in ".HEIC"
    // check that the extension is compared without regard to case.
    MatchedSource photo = harbour();
    photo.sourceURL = QStringLiteral("https://pics.example.net/p/1");
    photo.filename = QStringLiteral("shot.HEIC");
    EXPECT_EQ(formatCitation(photo, apa),
              QStringLiteral("ann. (2024, March 5). Harbour Lights [Image]. Online image. https://pics.example.net/p/1"));

    // Without an address MLA, Chicago and APA still write the address's place; Plain leaves it out.
    MatchedSource nowhere = harbour();
    // With no address to go by, ".mov" leads to the general name "Online video". The date is kept,
    // which shows that the two parts are handled independently.
    nowhere.sourceURL.clear();
    nowhere.filename = QStringLiteral("clip.mov");
    EXPECT_EQ(formatCitation(nowhere, mla), QStringLiteral("ann. \"Harbour Lights.\" Online video, 5 Mar. 2024, ."));
    EXPECT_EQ(formatCitation(nowhere, plain), QStringLiteral("ann \u2014 \"Harbour Lights\" on Online video (Mar. 2024)"));
}

TEST(CitationFormattingTest, OriginalSourceEntriesByCategoryAndStyle)
{
    // The utm_source item has to appear unchanged in the expected text, because
    // formatOriginalSourceCitation writes the address as it is handed over.
    const QString url = QStringLiteral("https://example.org/lantern?utm_source=x");
    // A record with nothing but a category and a title shows that each optional part disappears
    // along with its punctuation, and what stands in for a missing year or provider. Bare stock,
    // for example, falls back to the word "Stock".
    const auto bare = [](SourceCategory category, const QString &title) { return work(category, title); };
    // A year-less entry ends "n.d." and the form's own period, as the forms are written.
    const auto noSeason = changed(series(), [](OriginalSource &os) { os.season.reset(); });
    // The two fields are emptied in different ways, one by resetting the optional and one by
    // storing a null string. Losing the creator also switches this category to another form: the
    // title loses its quotation marks, APA drops "[Video]" and writes "Retrieved from", and Plain
    // puts the title and "(n.d.)" on one line without the address.
    const auto anonymous = changed(manual(), [](OriginalSource &os) {
        os.creator.reset();
        os.year = QString(); // an empty year counts as none
    });
    // Original footage reads "Original footage: " and the title in both styles tried. Only the
    // parenthesised year depends on the record, and the address passed in is not printed.
    const auto noYear = changed(footage(), [](OriginalSource &os) { os.year.reset(); });
    const struct
    {
        const char *name;
        OriginalSource os;
        // Kept apart from the record because the category and style decide whether and how it is
        // written. The film rows introduce it with "Obtained via" in MLA and Chicago and with
        // "Retrieved from" in APA, and leave it out in Plain. The stock and music rows pass an
        // address on purpose and expect it to be missing.
        QString address;
        CitationStyle style;
        QString expected;
    } cases[] = {
        {"film", film(), url, mla,
         QStringLiteral("The Lantern Keeper. Directed by Ana Ruiz, Greyhollow, 1997. Obtained via ") + url + QStringLiteral(".")},
        {"film", film(), url, chicago, QStringLiteral("Ana Ruiz, dir. The Lantern Keeper. Greyhollow, 1997. Obtained via ") + url + QStringLiteral(".")},
        {"film", film(), url, apa,
         QStringLiteral("Ana Ruiz (Dir.). (1997). The Lantern Keeper [Film]. Greyhollow. Retrieved from ") + url},
        {"film", film(), url, plain, QStringLiteral("\"The Lantern Keeper\" (1997, dir. Ana Ruiz, Greyhollow)")},
        {"bare film", bare(SourceCategory::FilmTV, QStringLiteral("Dusk")), QStringLiteral(""), mla, QStringLiteral("Dusk. n.d..")},
        {"bare film", bare(SourceCategory::FilmTV, QStringLiteral("Dusk")), QStringLiteral(""), chicago, QStringLiteral("Dusk. n.d..")},
        {"bare film", bare(SourceCategory::FilmTV, QStringLiteral("Dusk")), QStringLiteral(""), apa, QStringLiteral("(n.d.). Dusk [Film].")},
        {"bare film", bare(SourceCategory::FilmTV, QStringLiteral("Dusk")), QStringLiteral(""), plain, QStringLiteral("\"Dusk\"")},
        {"tv", series(), QStringLiteral(""), mla, QStringLiteral("\"Night Desk.\" KTV, S2E5, 2019.")},
        {"tv", series(), url, chicago, QStringLiteral("\"Night Desk.\" KTV. S2E5. 2019. ") + url + QStringLiteral(".")},
        {"tv", series(), url, apa,
         QStringLiteral("(2019). Night Desk [Television series, S2E5]. KTV. Retrieved from ") + url},
        {"tv", series(), url, plain, QStringLiteral("\"Night Desk\" S2E5 \"Tide\" \u2014 KTV (2019)")},
        {"tv, episode without season", noSeason, QStringLiteral(""), mla, QStringLiteral("\"Night Desk.\" KTV, 2019.")},
        {"tv, episode without season", noSeason, QStringLiteral(""), plain, QStringLiteral("\"Night Desk\" \"Tide\" \u2014 KTV (2019)")},
        {"game", game(), QStringLiteral(""), mla, QStringLiteral("Kite Works. Lumen. PC, 2021.")},
        {"game", game(), url, chicago, QStringLiteral("Kite Works. Lumen. PC. 2021. Obtained via ") + url + QStringLiteral(".")},
        {"game", game(), QStringLiteral(""), apa, QStringLiteral("Kite Works. (2021). Lumen [Video game]. PC.")},
        {"game", game(), QStringLiteral(""), plain, QStringLiteral("\"Lumen\" (Kite Works, PC, 2021)")},
        {"stock", stock(), url, mla, QStringLiteral("Jo Park. \"Waves.\" Ocean Media, ID 12345, 2020.")},
        {"stock", stock(), url, chicago, QStringLiteral("Jo Park. \"Waves.\" Ocean Media. ID 12345. 2020.")},
        {"stock", stock(), url, apa, QStringLiteral("Jo Park. (2020). Waves [Pond5]. ID 12345. Ocean Media.")},
        {"stock", stock(), url, plain, QStringLiteral("Jo Park \u2014 \"Waves\" (Ocean Media, ID 12345, 2020)")},
        {"bare stock", bare(SourceCategory::Stock, QStringLiteral("Waves")), QStringLiteral(""), mla, QStringLiteral("\"Waves.\" Stock, n.d..")},
        {"bare stock", bare(SourceCategory::Stock, QStringLiteral("Waves")), QStringLiteral(""), apa, QStringLiteral("(n.d.). Waves [Stock].")},
        {"bare stock", bare(SourceCategory::Stock, QStringLiteral("Waves")), QStringLiteral(""), plain, QStringLiteral("\"Waves\" (Stock)")},
        {"music", music(), url, mla, QStringLiteral("Mara. \"Blue Hour.\" Artlist, 2018. License: CC BY.")},
        {"music", music(), url, chicago, QStringLiteral("Mara. \"Blue Hour.\" Artlist. 2018. CC BY.")},
        {"music", music(), url, apa, QStringLiteral("Mara. (2018). Blue Hour [Audio recording]. Artlist.")},
        {"music", music(), url, plain, QStringLiteral("Mara \u2014 \"Blue Hour\" (Artlist, 2018, CC BY)")},
        {"other", manual(), url, mla, QStringLiteral("Lee. \"Street.\" 2022. ") + url + QStringLiteral(".")},
        {"other", manual(), url, chicago, QStringLiteral("Lee. \"Street.\" 2022. ") + url + QStringLiteral(".")},
        {"other", manual(), url, apa, QStringLiteral("Lee. (2022). Street [Video]. ") + url},
        {"other", manual(), url, plain, QStringLiteral("Lee \u2014 \"Street\"\n") + url},
        {"other without creator", anonymous, url, mla, QStringLiteral("Street. n.d.. ") + url + QStringLiteral(".")},
        {"other without creator", anonymous, url, apa, QStringLiteral("(n.d.). Street. Retrieved from ") + url},
        {"other without creator", anonymous, url, plain, QStringLiteral("Street (n.d.)")},
        {"other without creator or address", anonymous, QStringLiteral(""), chicago, QStringLiteral("Street. n.d..")},
        {"original footage", footage(), url, mla, QStringLiteral("Original footage: Pier (2023)")},
        {"original footage", noYear, url, apa, QStringLiteral("Original footage: Pier")},
    };
    for (const auto &c : cases) {
        // Several rows share a name and differ only in style, so both are needed to find the one
        // that failed.
        EXPECT_EQ(formatOriginalSourceCitation(c.os, c.address, c.style), c.expected)
            << c.name << ", " << qPrintable(toString(c.style));
    }
}

// The note puts the year first and then details chosen by category, whose order differs: stock
// lists the provider before the creator, music the creator before the provider. For a series the
// episode title depends on the season, so removing the season takes out "S2E5" and "Tide"
// together, although the Plain citation keeps the title in that case.
TEST(CitationFormattingTest, FootageNotes)
{
    // Works on its own copy, so it can be nested inside changed() to remove a second field within
    // a single row.
    const auto noYear = [](OriginalSource os) {
        os.year.reset();
        return os;
    };
    const struct
    {
        const char *name;
        OriginalSource os;
        QString expected;
    } cases[] = {
        {"film", film(), QStringLiteral("Contains footage from The Lantern Keeper (1997, dir. Ana Ruiz, Greyhollow).")},
        {"film without year or studio",
         changed(noYear(film()), [](OriginalSource &os) { os.studio.reset(); }),
         QStringLiteral("Contains footage from The Lantern Keeper (, dir. Ana Ruiz).")},
        {"tv", series(), QStringLiteral("Contains footage from Night Desk (2019, S2E5 \"Tide\", KTV).")},
        {"tv without season", changed(series(), [](OriginalSource &os) { os.season.reset(); }),
         QStringLiteral("Contains footage from Night Desk (2019, KTV).")},
        {"game", game(), QStringLiteral("Contains footage from Lumen (2021, Kite Works, PC).")},
        {"stock", stock(), QStringLiteral("Contains footage from Waves (2020, Pond5, Jo Park, Ocean Media).")},
        {"music", music(), QStringLiteral("Contains footage from Blue Hour (2018, Mara, Tunes, Artlist).")},
        {"other", manual(), QStringLiteral("Contains footage from Street (2022, by Lee).")},
        {"original footage", footage(), QStringLiteral("Contains footage from Pier (2023, shot by Ines, Own).")},
        {"nothing but a title", work(SourceCategory::Game, QStringLiteral("Pier")), QStringLiteral("Contains footage from Pier ().")},
    };
    for (const auto &c : cases) {
        // One expected text serves all the styles, which fixes the rule that the note does not
        // depend on style. A style added to allCitationStyles is covered here without a new row.
        for (const CitationStyle style : allCitationStyles)
            EXPECT_EQ(formatOriginalSourceNote(c.os, style), c.expected) << c.name;
    }
}

TEST(CitationFormattingTest, ChoiceOfForm)
{
    // With an address and a display name: the video, then the note.
    MatchedSource noted = harbour();
    // Attaching a record is what opens the choice between forms. The two later cases copy this
    // source and remove one thing each, so the expected form can be traced to that field.
    noted.originalSource = film();
    EXPECT_EQ(formatCitation(noted, mla), formatOnlineVideoCitation(noted, mla) + u' '
                                              + formatOriginalSourceNote(film(), mla));

    // An address without a display name: the work, with the raw address unshortened.
    MatchedSource nameless = noted;
    nameless.displayName.clear();
    // The address has 20 + 130 + 6 = 156 characters, well over the 120 at which
    // cleanURLForCitation starts to shorten, and its query is of the kind that function removes.
    // If it were cleaned on this path, "?utm=1" would be gone.
    nameless.sourceURL = QStringLiteral("https://example.org/") + QString(130, u'a') + QStringLiteral("?utm=1");
    EXPECT_EQ(formatCitation(nameless, apa), formatOriginalSourceCitation(film(), nameless.sourceURL, apa));
    // APA puts no period after the address, so the query must be the very end of the text. This
    // check also covers what the comparison above cannot see: both sides being shortened alike.
    EXPECT_TRUE(formatCitation(nameless, apa).endsWith(QStringLiteral("?utm=1")));

    // Neither: the work without an address.
    MatchedSource tagged = noted;
    // The display name from harbour() is still set, so the empty address is enough by itself to
    // select the work.
    tagged.sourceURL.clear();
    EXPECT_EQ(formatCitation(tagged, mla), QStringLiteral("The Lantern Keeper. Directed by Ana Ruiz, Greyhollow, 1997."));
}

// Leading "@" signs are removed only if something is left afterwards: "@@x" becomes "x", but "@@@"
// is returned whole. A sign inside the name and the final period of "Jr." stay, and an empty name
// becomes "Unknown".
TEST(CitationFormattingTest, CreatorForCitation)
{
    const struct
    {
        const char *displayName;
        const char *expected;
    } cases[] = {
        {"@@x", "x"}, {"@", "@"}, {"@@@", "@@@"}, {"", "Unknown"}, {"Ann Lee Jr.", "Ann Lee Jr."}, {"a@b", "a@b"},
    };
    for (const auto &c : cases) {
        // A new source in each pass with only the display name filled, so the result cannot come
        // from another field or an earlier row.
        MatchedSource source;
        source.displayName = QString::fromUtf8(c.displayName);
        EXPECT_EQ(creatorForCitation(source), QString::fromUtf8(c.expected)) << c.displayName;
    }
}

TEST(CitationFormattingTest, CleanURLForCitation)
{
    // The address ends in an open utm_source value, so the padding below lengthens only that item.
    // One character past the limit the whole item is dropped, leaving just "v=abc".
    const QString watch = QStringLiteral("https://www.youtube.com/watch?v=abc&utm_source=");
    const QString exactly120 = watch + QString(120 - watch.size(), u'x');
    // An ASSERT rather than an EXPECT, since the next two rows test the boundary between 120 and
    // 121 characters and would prove nothing with another length.
    ASSERT_EQ(exactly120.size(), 120);
    // At 143 characters this is over the limit but has no host, and it must come back whole, query
    // included. The mailto row checks the same rule for an address that does have a scheme.
    const QString longNoHost = QStringLiteral("/clips/") + QString(130, u'a') + QStringLiteral("?utm=1");
    const struct
    {
        QString url;
        // For long addresses with a host, only certain query items survive. In the port and user
        // row "id", "p" and "v" stay and "x" goes; "p" without a value is written "p=", and
        // "q%26r" is decoded to "q&r". Names are matched by case, so "V" and "ID" are dropped.
        // Cleaning does not cut the path: 130 letters after the host remain, although the result
        // is still longer than 120.
        QString expected;
    } cases[] = {
        {exactly120, exactly120},
        {exactly120 + u'x', QStringLiteral("https://www.youtube.com/watch?v=abc")},
        {longNoHost, longNoHost},
        {QStringLiteral("mailto:") + QString(130, u'a'), QStringLiteral("mailto:") + QString(130, u'a')},
        // Port, user and fragment go; the path is decoded; kept items keep their order and values.
        {QStringLiteral("https://me:pw@example.org:8080/a%20b/c?id=7&x=1&p&v=q%26r#t") + QString(100, u'z'),
         QStringLiteral("https://example.org/a b/c?id=7&p=&v=q&r")},
        {QStringLiteral("https://example.org/clip?utm_source=") + QString(110, u'z'),
         QStringLiteral("https://example.org/clip")},
        {QStringLiteral("https://example.org/") + QString(130, u'z'), QStringLiteral("https://example.org/") + QString(130, u'z')},
        {QStringLiteral("https://example.org/a?V=1&ID=2&") + QString(110, u'z'), QStringLiteral("https://example.org/a")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanURLForCitation(c.url), c.expected) << qPrintable(c.url);
}

// A date needs at least three non-empty pieces between hyphens, otherwise there is no result at
// all. Within such a date bad values are replaced rather than refused: month 13 becomes December,
// month 00 or "ab" becomes January, and day "xx" becomes 1. The time after the day is ignored, and
// "05" loses its leading zero.
TEST(CitationFormattingTest, ParseDateComponents)
{
    const struct
    {
        const char *date;
        std::optional<DateParts> expected;
    } cases[] = {
        {"2024-03-05 14:20", DateParts{QStringLiteral("2024"), QStringLiteral("Mar."), QStringLiteral("March"), QStringLiteral("5")}},
        {"2024-13-10", DateParts{QStringLiteral("2024"), QStringLiteral("Dec."), QStringLiteral("December"), QStringLiteral("10")}},
        {"2024-00-10", DateParts{QStringLiteral("2024"), QStringLiteral("Jan."), QStringLiteral("January"), QStringLiteral("10")}},
        {"2024-05-xx", DateParts{QStringLiteral("2024"), QStringLiteral("May"), QStringLiteral("May"), QStringLiteral("1")}},
        {"2024-ab-01", DateParts{QStringLiteral("2024"), QStringLiteral("Jan."), QStringLiteral("January"), QStringLiteral("1")}},
        {"2024-09-30", DateParts{QStringLiteral("2024"), QStringLiteral("Sep."), QStringLiteral("September"), QStringLiteral("30")}},
        {"2024-06--7", DateParts{QStringLiteral("2024"), QStringLiteral("Jun."), QStringLiteral("June"), QStringLiteral("7")}}, // empty pieces are dropped
        {"2024/03/05", std::nullopt},
        {"2024-03", std::nullopt},
        {"", std::nullopt},
    };
    // Compares the optional as a whole, so a row fails both when the parts differ and when only
    // one side has a value.
    for (const auto &c : cases)
        EXPECT_EQ(parseDateComponents(QString::fromUtf8(c.date)), c.expected) << c.date;
}

TEST(CitationFormattingTest, PlatformName)
{
    // Only the filename is set, because the extension is what platformName falls back on when the
    // address names no known platform.
    MatchedSource heic;
    heic.filename = QStringLiteral("IMG_1.HEIC");
    MatchedSource video;
    video.filename = QStringLiteral("clip.mp4");
    const struct
    {
        const char *url;
        // May be null, in which case an unknown address gives "Online video". The other rows point
        // at the two locals above, which must stay alive until the loop has finished.
        const MatchedSource *source;
        const char *expected;
    } cases[] = {
        {"https://x.com/a/status/1", &video, "X/Twitter"},
        {"https://mobile.twitter.com/a", &video, "X/Twitter"},
        {"https://www.netflix.com/title/1", &video, "Online video"}, // not "x.com"
        {"https://fb.watch/abc", &video, "Facebook"},
        {"https://bsky.app/profile/a", &video, "Bluesky"},
        {"https://www.pond5.com/stock/1", &video, "Pond5"},
        {"https://stock.adobe.com/images/1", &video, "Adobe Stock"},
        {"https://www.gettyimages.com/detail/1", &video, "Getty Images"},
        {"https://soundcloud.com/mara/blue", &video, "SoundCloud"},
        {"https://www.nbcnews.com/video/1", &video, "NBC News"},
        {"https://myabc7newsroom.example/clip", &video, "ABC7 News"}, // the longer key wins
        {"https://pics.example.net/p/1", &heic, "Online image"},
        {"https://pics.example.net/p/1", &video, "Online video"},
        {"https://pics.example.net/p/1", nullptr, "Online video"},
        {"", &heic, "Online image"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platformName(QString::fromUtf8(c.url), c.source), QString::fromUtf8(c.expected)) << c.url;
}
