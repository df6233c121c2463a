/*
 * Pins down, character by character, the texts HistoryCitation makes from a history entry: whole
 * citations by style name, the month names inside them, and the on-screen credit. The citation
 * table starts each case from the same sample entry, changes a few fields and compares the
 * complete text, so a shift in spacing or punctuation fails too. The credit test runs on a fixture
 * because it stores a template through settings() and expects the next credit to follow it.
 */
#include "TempHome.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/base/Defaults.h"
#include "core/history/HistoryCitation.h"

#include <gtest/gtest.h>

namespace {

// Both dates name the same day, so unchanged entries cannot show which one a style reads. The
// cases that alter one of them do: Full takes its Published line from uploadDate, the other styles
// take theirs from date.
HistoryEntry sunset()
{
    HistoryEntry entry;
    entry.date = QStringLiteral("2024-03-05 14:20");
    entry.username = QStringLiteral("ann");
    entry.displayName = QStringLiteral("Ann Lee");
    entry.title = QStringLiteral("Sunset");
    entry.url = QStringLiteral("https://example.com/v");
    entry.uploadDate = QStringLiteral("2024-03-05");
    entry.filename = QStringLiteral("sunset.mp4");
    entry.platform = QStringLiteral("YouTube");
    entry.projectTag = QStringLiteral("promo");
    return entry;
}

struct CitationCase
{
    const char *name;
    // Each lambda has its own type, and std::function lets them share one array. It is called
    // without a check, so a case that changes nothing passes `none` rather than leaving it empty.
    std::function<void(HistoryEntry &)> change;
    const char *style;
    const char *expected;
};

} // namespace

TEST(HistoryCitationTest, StylesOfOneEntryAndItsEdges)
{
    const auto none = [](HistoryEntry &) {};
    // A missing date part leaves its separators standing: "2024" in MLA gives an empty day, a
    // space, an empty month, a space and the year, hence three spaces after the comma. A day loses
    // one leading zero, so "05" becomes 5, "00" becomes 0 and "10" stays. Style names match by
    // exact case, and an unmatched one gives the Plain text.
    const CitationCase cases[] = {
        {"plain", none, "Plain", "ann \u2014 \"Sunset\" on YouTube (Mar 2024)\nhttps://example.com/v"},
        {"mla", none, "MLA", "ann. \"Sunset.\" YouTube, 5 Mar 2024, https://example.com/v."},
        {"chicago", none, "Chicago", "ann. \"Sunset.\" YouTube video. Mar 5, 2024. https://example.com/v."},
        {"apa", none, "APA", "ann. (2024, March 5). Sunset [Video]. YouTube. https://example.com/v"},
        {"full", none, "Full",
         "\"Sunset\"\nCreator: @ann (Ann Lee) on YouTube\nURL: https://example.com/v\nPublished: March 5, 2024\n"
         "File: sunset.mp4\nProject: promo"},
        {"no user name, mla", [](HistoryEntry &e) { e.username.clear(); }, "MLA",
         "Unknown. \"Sunset.\" YouTube, 5 Mar 2024, https://example.com/v."},
        {"no user name, apa", [](HistoryEntry &e) { e.username.clear(); }, "APA",
         "Unknown. (2024, March 5). Sunset [Video]. YouTube. https://example.com/v"},
        {"no user name, plain", [](HistoryEntry &e) { e.username.clear(); }, "Plain",
         "Unknown \u2014 \"Sunset\" on YouTube (Mar 2024)\nhttps://example.com/v"},
        {"no user name, full",
         [](HistoryEntry &e) {
             // Without a user name, Full shows the display name with no "@", while the other
             // styles say "Unknown". The three fields cleared next each take their own line out of
             // the text.
             e.username.clear();
             e.uploadDate.clear();
             e.filename.clear();
             e.projectTag.clear();
         },
         "Full", "\"Sunset\"\nCreator: Ann Lee on YouTube\nURL: https://example.com/v"},
        {"display name as user name",
         [](HistoryEntry &e) {
             // A display name equal to the user name is not repeated in brackets.
             e.displayName = e.username;
             e.platform.clear();
             // "NA" counts as no upload date, so the Published line goes.
             e.uploadDate = QStringLiteral("NA");
         },
         "Full", "\"Sunset\"\nCreator: @ann\nURL: https://example.com/v\nFile: sunset.mp4\nProject: promo"},
        {"no creator, no platform",
         [](HistoryEntry &e) {
             // With both names empty the Creator line still stays, ending in a space after its
             // colon.
             e.username.clear();
             e.displayName.clear();
             e.platform.clear();
             // A date without dashes is shown as it stands instead of being dropped.
             e.uploadDate = QStringLiteral("20240305");
             e.filename.clear();
             e.projectTag.clear();
         },
         "Full", "\"Sunset\"\nCreator: \nURL: https://example.com/v\nPublished: 20240305"},
        {"empty date, mla", [](HistoryEntry &e) { e.date.clear(); }, "MLA",
         "ann. \"Sunset.\" YouTube,   , https://example.com/v."},
        {"empty date, apa", [](HistoryEntry &e) { e.date.clear(); }, "APA",
         "ann. (,  ). Sunset [Video]. YouTube. https://example.com/v"},
        {"empty date, plain", [](HistoryEntry &e) { e.date.clear(); }, "Plain",
         "ann \u2014 \"Sunset\" on YouTube\nhttps://example.com/v"},
        {"year only, mla", [](HistoryEntry &e) { e.date = QStringLiteral("2024"); }, "MLA",
         "ann. \"Sunset.\" YouTube,   2024, https://example.com/v."},
        {"year only, chicago", [](HistoryEntry &e) { e.date = QStringLiteral("2024"); }, "Chicago",
         "ann. \"Sunset.\" YouTube video.  , 2024. https://example.com/v."},
        {"year only, plain", [](HistoryEntry &e) { e.date = QStringLiteral("2024"); }, "Plain",
         "ann \u2014 \"Sunset\" on YouTube\nhttps://example.com/v"},
        {"month 13", [](HistoryEntry &e) { e.date = QStringLiteral("2024-13-05 14:20"); }, "MLA",
         "ann. \"Sunset.\" YouTube, 5 13 2024, https://example.com/v."},
        {"month 13, apa", [](HistoryEntry &e) { e.date = QStringLiteral("2024-13-05 14:20"); }, "APA",
         "ann. (2024, 13 5). Sunset [Video]. YouTube. https://example.com/v"},
        {"month and day 00", [](HistoryEntry &e) { e.date = QStringLiteral("2024-00-00 14:20"); }, "MLA",
         "ann. \"Sunset.\" YouTube, 0 00 2024, https://example.com/v."},
        {"day 10 keeps its zero", [](HistoryEntry &e) { e.date = QStringLiteral("2024-10-10 14:20"); }, "Chicago",
         "ann. \"Sunset.\" YouTube video. Oct 10, 2024. https://example.com/v."},
        {"mla in lower case", none, "mla", "ann \u2014 \"Sunset\" on YouTube (Mar 2024)\nhttps://example.com/v"},
        {"unknown style", none, "Harvard", "ann \u2014 \"Sunset\" on YouTube (Mar 2024)\nhttps://example.com/v"},
        {"published NA", [](HistoryEntry &e) { e.uploadDate = QStringLiteral("NA"); }, "Full",
         "\"Sunset\"\nCreator: @ann (Ann Lee) on YouTube\nURL: https://example.com/v\nFile: sunset.mp4\n"
         "Project: promo"},
        {"published without dashes", [](HistoryEntry &e) { e.uploadDate = QStringLiteral("20240305"); }, "Full",
         "\"Sunset\"\nCreator: @ann (Ann Lee) on YouTube\nURL: https://example.com/v\nPublished: 20240305\n"
         "File: sunset.mp4\nProject: promo"},
    };
    for (const CitationCase &c : cases) {
        // Built anew for each case, so one case's changes cannot reach the next.
        HistoryEntry entry = sunset();
        c.change(entry);
        EXPECT_EQ(HistoryCitation::citation(entry, QString::fromUtf8(c.style)), QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(HistoryCitationTest, MonthTables)
{
    // The text is read as a whole number, so "3", "03" and "+1" all name a month. Whatever is not
    // a number from 1 to 12 comes back unchanged: "00" stays "00", and "3a" is not taken for 3.
    const std::pair<const char *, const char *> shortMonths[] = {
        {"03", "Mar"}, {"3", "Mar"}, {"12", "Dec"}, {"+1", "Jan"}, {"", ""},    {"00", "00"},
        {"13", "13"},  {"-3", "-3"}, {"x", "x"},    {"3a", "3a"}, {"05", "May"},
    };
    for (const auto &[in, out] : shortMonths)
        EXPECT_EQ(HistoryCitation::monthShort(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    // The input is the short name, not the number. It must match by case, and anything else is
    // returned as given, "13" included.
    EXPECT_EQ(HistoryCitation::monthLong(QStringLiteral("Sep")), QStringLiteral("September"));
    EXPECT_EQ(HistoryCitation::monthLong(QStringLiteral("sep")), QStringLiteral("sep"));
    EXPECT_EQ(HistoryCitation::monthLong(QStringLiteral("13")), QStringLiteral("13"));
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the credit test needs a fixture name
// other than HistoryCitationTest.
class HistoryCreditTest : public TempHomeTest
{
};

TEST_F(HistoryCreditTest, OnScreenCreditFromRecordElseFromTheEntry)
{
    OriginalSource film;
    film.sourceType = SourceCategory::FilmTV;
    film.title = QStringLiteral("Jaws");
    film.year = QStringLiteral("1975");
    film.studio = QStringLiteral("Universal");
    // The record replaces the entry entirely: nothing of "Sunset" or its user appears in the
    // credit.
    EXPECT_EQ(HistoryCitation::onScreenCredit(settings(), sunset(), film), QStringLiteral("Jaws (1975) \u2014 Universal"));

    // Without a record: the social template over the address's brand, else the stored platform.
    AttributionFormatter::setFormatString(settings(), QStringLiteral("{platform} / {handle} / {display} / {title}{year?}"),
                                          AttributionFormatter::FormatType::social);
    HistoryEntry entry = sunset();
    entry.url = QStringLiteral("https://www.youtube.com/watch?v=abc");
    // Differs from the address's brand on purpose, so the result shows which of the two was used.
    entry.platform = QStringLiteral("stored");
    // {year?} leaves nothing behind, not even a gap, although the entry itself has dates.
    EXPECT_EQ(HistoryCitation::onScreenCredit(settings(), entry, std::nullopt),
              QStringLiteral("YouTube / ann / Ann Lee / Sunset"));
    entry.url = QStringLiteral("https://unknown.example/x");
    // {handle} then falls back to the display name, which is why "Ann Lee" appears twice below.
    entry.username.clear();
    EXPECT_EQ(HistoryCitation::onScreenCredit(settings(), entry, std::nullopt),
              QStringLiteral("stored / Ann Lee / Ann Lee / Sunset"));

    // The entry still has its title and names, so the empty credit comes from the empty template
    // alone; no built-in one steps in.
    AttributionFormatter::setFormatString(settings(), QString(), AttributionFormatter::FormatType::social);
    EXPECT_TRUE(HistoryCitation::onScreenCredit(settings(), entry, std::nullopt).isEmpty());
}
