/*
 * Checks the two decisions made when an address arrives from outside: what parseIncomingURL()
 * makes of the raw text, and which window windowToFront() picks to bring forward. Both are tested
 * from tables, one row to a test, so a new rule usually needs only a new row. A text can open an
 * address, merely bring the program forward, or be ignored; a separate test pins the length limit
 * to the exact byte.
 */
#include "app/URLHandOver.h"

#include <gtest/gtest.h>

namespace {

using Outcome = IncomingURLOutcome;

// One raw text and what must come of it. The address defaults to empty, so rows that open nothing
// also check that no address leaks out beside the outcome.
struct IncomingCase
{
    const char *raw;
    Outcome outcome;
    const char *address = "";
};

// gtest finds this by the argument's type, so it has to stay in the same namespace as the struct.
// Failures then show the raw text instead of the struct's bytes.
void PrintTo(const IncomingCase &c, std::ostream *os)
{
    *os << c.raw;
}

class IncomingURLParse : public ::testing::TestWithParam<IncomingCase>
{
};

TEST_P(IncomingURLParse, AcceptsOnlyOurSchemeHostAndAWebAddress)
{
    const IncomingCase &c = GetParam();
    const IncomingURL parsed = parseIncomingURL(QString::fromUtf8(c.raw));
    EXPECT_EQ(parsed.outcome, c.outcome) << c.raw;
    EXPECT_EQ(parsed.address, QString::fromUtf8(c.address)) << c.raw;
}

// The rows follow one order of decisions. A scheme that is not ours as written gives Ignored; our
// scheme with a wrong host, or without an acceptable address, gives FrontOnly; the rest gives
// OpenAddress. An empty first "url" item still counts as the first, so a good one after it is not
// used, and whatever follows "#" stays out of the address.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncomingURLParse,
    ::testing::Values(
        // The bookmarklet's form, and the same address unencoded.
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com%2Fv%3Fa%3D1%26b%3D2", Outcome::OpenAddress,
                     "https://example.com/v?a=1&b=2"},
        IncomingCase{"corvantis://download?url=https://example.com/v", Outcome::OpenAddress, "https://example.com/v"},
        IncomingCase{"corvantis://add?url=https%3A%2F%2Fexample.com%2Fv", Outcome::OpenAddress, "https://example.com/v"},
        IncomingCase{"corvantis://download?url=http%3A%2F%2Fexample.com%2Fv%2Bw", Outcome::OpenAddress,
                     "http://example.com/v+w"},
        // Only the first "url" item counts; other items are ignored.
        IncomingCase{"corvantis://download?x=1&url=https%3A%2F%2Fa.example&url=https%3A%2F%2Fb.example&y=2",
                     Outcome::OpenAddress, "https://a.example"},
        IncomingCase{"corvantis://download?url=&url=https%3A%2F%2Fb.example", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com#url=x", Outcome::OpenAddress,
                     "https://example.com"},
        // Scheme and host are compared as written, letter case included.
        IncomingCase{"CORVANTIS://download?url=https%3A%2F%2Fexample.com", Outcome::Ignored},
        IncomingCase{"Corvantis://download?url=https%3A%2F%2Fexample.com", Outcome::Ignored},
        IncomingCase{"https://example.com/v", Outcome::Ignored},
        IncomingCase{"corvantisx://download?url=https%3A%2F%2Fexample.com", Outcome::Ignored},
        IncomingCase{"", Outcome::Ignored},
        IncomingCase{"corvantis://Download?url=https%3A%2F%2Fexample.com", Outcome::FrontOnly},
        IncomingCase{"corvantis://upload?url=https%3A%2F%2Fexample.com", Outcome::FrontOnly},
        IncomingCase{"corvantis:download?url=https%3A%2F%2Fexample.com", Outcome::FrontOnly},
        IncomingCase{"corvantis://download", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?link=https%3A%2F%2Fexample.com", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=", Outcome::FrontOnly},
        // The address field only ever receives a web address.
        IncomingCase{"corvantis://download?url=javascript%3Aalert(1)", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=file%3A%2F%2F%2Fetc%2Fpasswd", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=ftp%3A%2F%2Fexample.com%2Fv", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=https%3A%2F%2F", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com%0A--exec", Outcome::FrontOnly},
        // Format characters that reorder or hide part of what the address field would show.
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com%2Fv%E2%80%AEmp4.exe", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com%2F%E2%81%A6v%E2%81%A9", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexam%E2%80%8Bple.com%2Fv", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com%2Fv%E2%80%8D", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com%2Fv%EF%BB%BF", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=https://example.com/v\u200f", Outcome::FrontOnly},
        // A control character of the C1 block, encoded or as it stands.
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com%2Fv%C2%97", Outcome::FrontOnly},
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com%2Fv\u0097", Outcome::FrontOnly},
        // Other letters of other scripts stay.
        IncomingCase{"corvantis://download?url=https%3A%2F%2Fexample.com%2F%D7%A9%D7%9C%D7%95%D7%9D",
                     Outcome::OpenAddress, "https://example.com/\u05e9\u05dc\u05d5\u05dd"}));

// The hand-over carries 64 KiB with its line feed: a longer address is refused whole, never cut.
TEST(IncomingURLLimit, AnAddressOverTheHandOverLimitIsRefused)
{
    const QString prefix = QStringLiteral("corvantis://download?url=https%3A%2F%2Fexample.com%2F");
    // The prefix is plain ASCII, so characters and bytes agree and the padding brings the text to
    // exactly maxIncomingURLBytes. That is 65535, one less than 64 KiB, which leaves room for the
    // line feed.
    const QString fits = prefix + QString(maxIncomingURLBytes - prefix.size(), QLatin1Char('a'));
    ASSERT_EQ(fits.toUtf8().size(), 64 * 1024 - 1);
    EXPECT_EQ(parseIncomingURL(fits).outcome, Outcome::OpenAddress);
    EXPECT_EQ(parseIncomingURL(fits + QLatin1Char('a')).outcome, Outcome::FrontOnly);
    // The extra item would be ignored for its content, yet it makes the text four bytes too long:
    // the limit is on the raw text, not on the address taken from it.
    EXPECT_EQ(parseIncomingURL(fits + QStringLiteral("&x=1")).outcome, Outcome::FrontOnly);
}

// The name also becomes the test's name through the function at the end of the table, so it must
// be unique and hold only letters and digits.
struct FrontCase
{
    const char *name;
    QList<WindowCandidate> windows;
    // An index into windows, or -1 when the list is empty.
    int expected;
};

void PrintTo(const FrontCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowToFront : public ::testing::TestWithParam<FrontCase>
{
};

// The first window in list order that is visible and whose title is neither history nor stats
// wins. With a hidden "Corvantis" at 0 and a visible "Settings" at 1 the answer is 1.
TEST_P(WindowToFront, PrefersAVisibleWindowThatIsNeitherHistoryNorStats)
{
    EXPECT_EQ(windowToFront(GetParam().windows), GetParam().expected);
}

// Titles are matched without regard to case, so "History" is passed over like "history & reports".
// Help is not an exception and wins at 0 when it stands first. If no window qualifies, as with a
// visible history and a hidden main window, the answer falls back to 0, not -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowToFront,
    ::testing::Values(
        FrontCase{"NoWindows", {}, -1},
        FrontCase{"HistoryBeforeMain", {{QStringLiteral("history & reports"), true}, {QStringLiteral("Corvantis"), true}}, 1},
        FrontCase{"StatsBeforeMain", {{QStringLiteral("library stats"), true}, {QStringLiteral("Corvantis"), true}}, 1},
        FrontCase{"TitleCaseIgnored", {{QStringLiteral("History"), true}, {QStringLiteral("Corvantis"), true}}, 1},
        FrontCase{"HelpBeforeMain", {{QStringLiteral("Corvantis Help"), true}, {QStringLiteral("Corvantis"), true}}, 0},
        FrontCase{"HiddenMainSkipped", {{QStringLiteral("Corvantis"), false}, {QStringLiteral("Settings"), true}}, 1},
        FrontCase{"NothingQualifiesTakesTheFirst", {{QStringLiteral("history & reports"), true}, {QStringLiteral("Corvantis"), false}}, 0}),
    [](const ::testing::TestParamInfo<FrontCase> &info) { return std::string(info.param.name); });

} // namespace
