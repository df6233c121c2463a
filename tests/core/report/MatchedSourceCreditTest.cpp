/*
 * Checks the credit line that format() builds from a source and the templates kept in the
 * settings. A source with an original film record is credited by the film template; without a
 * record, or when that credit comes out empty, the social template with platform and display name
 * is used. format() reads the templates at each call, so a template has to be set before the call
 * it should affect.
 */
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/report/MatchedSourceCredit.h"

using namespace AttributionFormatter;

namespace {

class MatchedSourceCreditTest : public TempHomeTest
{};

// The title is fixed because it appears only where a template asks for {title}; the social credits
// expected in the first test do not contain it.
MatchedSource source(const QString &displayName, const QString &url)
{
    MatchedSource s;
    s.displayName = displayName;
    s.fullTitle = QStringLiteral("Five Budget Cameras");
    s.sourceURL = url;
    return s;
}

} // namespace

TEST_F(MatchedSourceCreditTest, CreditOfEachKindOfSource)
{
    OriginalSource film;
    film.keyType = QStringLiteral("video_id");
    film.sourceType = SourceCategory::FilmTV;
    film.title = QStringLiteral("The Lantern Keeper");
    film.year = QStringLiteral("1997");
    film.studio = QStringLiteral("Greyhollow");

    MatchedSource withFilm = source(QStringLiteral("@clipper"), QStringLiteral("https://www.youtube.com/watch?v=a"));
    withFilm.originalSource = film;

    // Only the fields that are printed are cleared. The kind of source stays FilmTV, so the record
    // still takes the film path and fails there by rendering empty.
    OriginalSource blank = film;
    blank.title.clear();
    blank.year.reset();
    blank.studio.reset();
    MatchedSource withBlankRecord = withFilm;
    withBlankRecord.originalSource = blank;

    struct Case
    {
        const char *what;
        MatchedSource source;
        QString expected;
    };
    // The platform comes from the host first and then from a search of the whole address:
    // example.org is unknown, but youtu.be in its query still gives YouTube. An empty display name
    // also drops the slash, giving Vimeo and not Vimeo/.
    const QList<Case> cases = {
        {"a known brand", source(QStringLiteral("@tessa"), QStringLiteral("https://www.youtube.com/watch?v=a")),
         QStringLiteral("YouTube/@tessa")},
        {"an unknown host", source(QStringLiteral("Tessa Roams"), QStringLiteral("https://clips.example.org/a")),
         QStringLiteral("Source/Tessa Roams")},
        {"a host only the fall-back knows", source(QStringLiteral("tessa"), QStringLiteral("https://example.org/?u=youtu.be/a")),
         QStringLiteral("YouTube/tessa")},
        {"an empty display name", source(QString(), QStringLiteral("https://clips.example.org/a")), QStringLiteral("Source")},
        {"an empty display name and a brand", source(QString(), QStringLiteral("https://vimeo.com/1")),
         QStringLiteral("Vimeo")},
        {"an original source", withFilm, QStringLiteral("The Lantern Keeper (1997) \u2014 Greyhollow")},
        {"a record that renders empty falls back to the social credit", withBlankRecord,
         QStringLiteral("YouTube/@clipper")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(format(settings(), c.source), c.expected) << c.what;
}

TEST_F(MatchedSourceCreditTest, TheSocialTemplateGetsOnlyFiveTokens)
{
    // The year is empty here, and {year?} vanishes together with one of the spaces around it.
    // {label} is not among the tokens filled in, so it stays in the text as written.
    setFormatString(settings(), QStringLiteral("{display} on {platform}: {title} {year?} {label}"), FormatType::social);
    EXPECT_EQ(format(settings(), source(QStringLiteral("Tessa"), QStringLiteral("https://vimeo.com/1"))),
              QStringLiteral("Tessa on Vimeo: Five Budget Cameras {label}"));

    // An empty film template sends a film source to the social credit too.
    setFormatString(settings(), QString(), FormatType::film);
    // The record does have a title, Dusk, so it is the empty film template that causes the
    // fall-back. The social template set above is still in force.
    MatchedSource s = source(QStringLiteral("Tessa"), QStringLiteral("https://vimeo.com/1"));
    OriginalSource film;
    film.sourceType = SourceCategory::FilmTV;
    film.title = QStringLiteral("Dusk");
    s.originalSource = film;
    EXPECT_EQ(format(settings(), s), QStringLiteral("Tessa on Vimeo: Five Budget Cameras {label}"));
}
