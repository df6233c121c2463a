/*
 * Checks how a source record becomes a line of credit. The record's category decides which fields
 * fill which tokens, a template from the settings or a preset says where the tokens go, and a
 * cleanup removes the brackets, separators and blanks that empty tokens leave behind. The tests
 * take these stages one at a time and then together, using the sample data of the previews. The
 * last two cover the mapping from category to template type and the platform name guessed from an
 * address.
 */
#include "TempHome.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/base/Defaults.h"

using namespace AttributionFormatter;

namespace {

// An em dash with a blank on each side, as the templates write it between their parts.
const QString Dash = QStringLiteral(" \u2014 ");

// Adds nothing of its own; the base supplies the settings() that the template test reads and
// writes.
class AttributionFormatterTest : public TempHomeTest
{};

// Sets only what the cases share. The other fields keep their defaults, so a case shows exactly
// the ones it fills in.
OriginalSource record(SourceCategory category, const QString &title)
{
    OriginalSource source;
    source.keyType = QStringLiteral("video_id");
    source.sourceType = category;
    source.title = title;
    source.addedDate = QStringLiteral("2026-01-02 03:04");
    return source;
}

// An unknown name fails the test but still returns the first preset, because ADD_FAILURE does not
// stop the caller and a reference has to refer to something. The reference points into the list of
// presets, so nothing is copied.
const FormatPreset &preset(const char *name)
{
    for (const FormatPreset &p : builtinPresets()) {
        if (p.name == QLatin1String(name))
            return p;
    }
    ADD_FAILURE() << "no preset " << name;
    return builtinPresets().first();
}

} // namespace

// With nothing stored, each type gets the template of the "standard" preset. A stored empty
// template is a choice of its own and must not be taken for a missing one.
TEST_F(AttributionFormatterTest, TemplatesComeFromTheSettingsAndAStoredEmptyOneStaysEmpty)
{
    EXPECT_EQ(formatString(settings(), FormatType::film), QStringLiteral("{title} ({year})") + Dash + QStringLiteral("{studio}"));
    for (FormatType type : allFormatTypes)
        EXPECT_EQ(formatString(settings(), type), preset("standard").formats.value(type)) << qPrintable(toString(type));

    // After this the key exists with an empty value, so reading it gives the empty text and not
    // the standard template.
    setFormatString(settings(), QString(), FormatType::film);
    EXPECT_EQ(formatString(settings(), FormatType::film), QString());
    EXPECT_TRUE(settings().contains(Defaults::Key::AttributionFormat, QStringLiteral("film")));
    setFormatString(settings(), QStringLiteral("{studio}"), FormatType::film);
    EXPECT_EQ(formatString(settings(), FormatType::film), QStringLiteral("{studio}"));
    // Types are stored separately: changing the film template leaves the one for tv at its
    // standard.
    EXPECT_EQ(formatString(settings(), FormatType::tv), standardTemplate(FormatType::tv));

    // The stored name of each type is the one earlier settings files hold.
    EXPECT_EQ(Defaults::storedName(Defaults::Key::AttributionFormat, toString(FormatType::music)),
              QStringLiteral("attributionFormat.music"));
    EXPECT_EQ(fromString<FormatType>(QStringLiteral("stock")), FormatType::stock);
    // Names are matched with their case, so "Film" is no type.
    EXPECT_EQ(fromString<FormatType>(QStringLiteral("Film")), std::nullopt);
}

// Each category reads its own fields and falls back in its own way when the preferred one is
// absent. The display token repeats the name that was chosen, such as the studio of a film or the
// artist of a song.
TEST_F(AttributionFormatterTest, TokensOfEachCategory)
{
    struct Case
    {
        const char *what;
        OriginalSource source;
        QList<std::pair<const char *, const char *>> expected; // every other key stays empty
    };
    // The title ends in the record's own year, and the title token drops it. A template such as
    // "{title} ({year})" would otherwise print 1997 twice.
    auto film = record(SourceCategory::FilmTV, QStringLiteral("The Lantern Keeper (1997)"));
    film.year = QStringLiteral("1997");
    film.studio = QStringLiteral("Greyhollow");
    film.creator = QStringLiteral("not consulted");
    film.director = QStringLiteral("Odile");

    // Here the year stands in the middle of the title, so it is left alone: only one at the end is
    // removed.
    auto filmByCreator = record(SourceCategory::FilmTV, QStringLiteral("Night (1990) Rising"));
    filmByCreator.year = QStringLiteral("1990");
    filmByCreator.creator = QStringLiteral("Creator Co");

    auto filmEmptyStudio = record(SourceCategory::FilmTV, QStringLiteral("Dusk"));
    // Assigning an empty string makes the field present, unlike the untouched default. The creator
    // is used only when the studio is absent, so both the studio and display tokens stay empty.
    filmEmptyStudio.studio = QString();
    filmEmptyStudio.creator = QStringLiteral("Creator Co");

    auto tv = record(SourceCategory::TV, QStringLiteral("Lighthouse Lane"));
    tv.studio = QStringLiteral("Studio");
    tv.season = QStringLiteral("2");
    tv.episode = QStringLiteral("5");
    tv.episodeTitle = QStringLiteral("First Watch");
    // Copied after the studio is set, so both fields are present and the outlet is seen to win
    // over the studio.
    auto tvOutlet = tv;
    tvOutlet.outlet = QStringLiteral("Harbor TV");

    auto game = record(SourceCategory::Game, QStringLiteral("Crystal Rover 2"));
    game.developer = QStringLiteral("Pinefield");
    game.platform = QStringLiteral("Vectra 16");

    // The provider is left unset on purpose, so the creator has to fill the provider token.
    auto stock = record(SourceCategory::Stock, QStringLiteral("Bridge"));
    stock.creator = QStringLiteral("Photographer");
    stock.agency = QStringLiteral("Editorial");
    stock.assetId = QStringLiteral("123");

    auto music = record(SourceCategory::Music, QStringLiteral("Night Freight"));
    music.provider = QStringLiteral("Slate Harbor");
    music.album = QStringLiteral("Album");
    // The provider gives the label in both records. It gives the artist as well only while there
    // is no creator.
    auto musicArtist = music;
    musicArtist.creator = QStringLiteral("The Marrow Lights");

    // A manual record has just a studio, which moves into the creator token. The footage record
    // has both, and its creator is used. In neither case is the studio token itself filled.
    auto manual = record(SourceCategory::Manual, QStringLiteral("Headline"));
    manual.studio = QStringLiteral("Ledger");
    auto footage = record(SourceCategory::OriginalFootage, QStringLiteral("Walk"));
    footage.creator = QStringLiteral("Me");
    footage.studio = QStringLiteral("not consulted");

    const QList<Case> cases = {
        {"a film titled with its own year", film,
         {{"title", "The Lantern Keeper"}, {"year", "1997"}, {"studio", "Greyhollow"}, {"display", "Greyhollow"},
          {"director", "Odile"}}},
        {"a year inside the title stays; no studio, so the creator", filmByCreator,
         {{"title", "Night (1990) Rising"}, {"year", "1990"}, {"studio", "Creator Co"}, {"display", "Creator Co"}}},
        {"a studio present but empty is not replaced", filmEmptyStudio, {{"title", "Dusk"}}},
        {"tv without an outlet takes the studio", tv,
         {{"title", "Lighthouse Lane"}, {"network", "Studio"}, {"display", "Studio"}, {"season", "2"},
          {"episode", "5"}, {"episodeTitle", "First Watch"}}},
        {"tv with an outlet", tvOutlet,
         {{"title", "Lighthouse Lane"}, {"network", "Harbor TV"}, {"display", "Harbor TV"}, {"season", "2"},
          {"episode", "5"}, {"episodeTitle", "First Watch"}}},
        {"game", game,
         {{"title", "Crystal Rover 2"}, {"developer", "Pinefield"}, {"display", "Pinefield"}, {"platform", "Vectra 16"}}},
        {"stock without a provider takes the creator", stock,
         {{"title", "Bridge"}, {"provider", "Photographer"}, {"display", "Photographer"}, {"agency", "Editorial"},
          {"assetId", "123"}}},
        {"music without a creator takes the provider", music,
         {{"title", "Night Freight"}, {"artist", "Slate Harbor"}, {"display", "Slate Harbor"}, {"label", "Slate Harbor"},
          {"album", "Album"}}},
        {"music with a creator", musicArtist,
         {{"title", "Night Freight"}, {"artist", "The Marrow Lights"}, {"display", "The Marrow Lights"},
          {"label", "Slate Harbor"}, {"album", "Album"}}},
        {"manual without a creator takes the studio", manual,
         {{"title", "Headline"}, {"creator", "Ledger"}, {"display", "Ledger"}}},
        {"original footage", footage, {{"title", "Walk"}, {"creator", "Me"}, {"display", "Me"}}},
    };
    for (const Case &c : cases) {
        const Tokens got = tokens(c.source);
        QStringList keys;
        for (const Token &token : got)
            keys << token.key;
        // Every category must deliver the full set of keys in the same order, with empty values
        // for the ones it does not use. A missing key would be treated as plain text in a
        // template.
        EXPECT_EQ(keys, allFields()) << c.what;
        for (const QString &key : allFields()) {
            // Stays empty unless the case lists the key, so a value that turns up in an unlisted
            // token fails too.
            QString expected;
            for (const auto &[k, v] : c.expected) {
                if (key == QLatin1String(k))
                    expected = QString::fromUtf8(v);
            }
            EXPECT_EQ(tokenValue(got, key), expected) << c.what << ": " << qPrintable(key);
        }
    }
}

// Covers the filling of tokens and the tidying that follows. A known token with an empty value
// disappears with the punctuation around it, while a braced word that is not among the tokens
// stays in the text as written.
TEST_F(AttributionFormatterTest, ApplyFillsTemplatesAndTidiesTheResult)
{
    const FormatPreset &full = preset("full");
    // Builds a token list with just the given keys, unlike tokens(), which delivers all of them.
    // This lets a case tell an empty token from an unknown one.
    const auto t = [](std::initializer_list<std::pair<const char *, const char *>> pairs) {
        Tokens tokens;
        for (const auto &[k, v] : pairs)
            tokens.append({QString::fromUtf8(k), QString::fromUtf8(v)});
        return tokens;
    };
    struct Case
    {
        const char *what;
        QString format;
        Tokens tokens;
        QString expected;
    };
    // A question mark makes a token optional, so that an empty value also takes the separator
    // before it. In "{a}, {b?} - x" with a as "A" and b empty, the comma goes, the later hyphen
    // stays, and the result is "A - x". In "{studio} — {title}" with an empty studio, it is the
    // tidying of the ends that removes the leading dash.
    const QList<Case> cases = {
        {"full film without year and studio", full.formats.value(FormatType::film),
         t({{"title", "Dusk"}, {"year", ""}, {"studio", ""}}), QStringLiteral("Dusk")},
        {"full film with both", full.formats.value(FormatType::film),
         t({{"title", "Dusk"}, {"year", "1990"}, {"studio", "Grey"}}), QStringLiteral("Dusk (1990)") + Dash + QStringLiteral("Grey")},
        {"full music with the album only", full.formats.value(FormatType::music),
         t({{"artist", "Band"}, {"title", "Song"}, {"album", "LP"}, {"year", ""}}),
         QStringLiteral("Band") + Dash + QStringLiteral("Song (LP)")},
        {"full music with the year only", full.formats.value(FormatType::music),
         t({{"artist", "Band"}, {"title", "Song"}, {"album", ""}, {"year", "1989"}}),
         QStringLiteral("Band") + Dash + QStringLiteral("Song (1989)")},
        {"full music with neither", full.formats.value(FormatType::music),
         t({{"artist", "Band"}, {"title", "Song"}, {"album", ""}, {"year", ""}}), QStringLiteral("Band") + Dash + QStringLiteral("Song")},
        {"full tv without season and episode", full.formats.value(FormatType::tv),
         t({{"network", "Harbor"}, {"title", "Lane"}, {"season", ""}, {"episode", ""}}),
         QStringLiteral("Harbor") + Dash + QStringLiteral("Lane (SE)")},
        {"a braced word that is no token stays", QStringLiteral("{title} {nonsense} {nope?}"),
         t({{"title", "Dusk"}}), QStringLiteral("Dusk {nonsense} {nope?}")},
        {"a leading dash goes", QStringLiteral("{studio} \u2014 {title}"), t({{"studio", ""}, {"title", "Dusk"}}),
         QStringLiteral("Dusk")},
        {"a trailing slash goes", QStringLiteral("{platform} / {handle}"), t({{"platform", "Vimeo"}, {"handle", ""}}),
         QStringLiteral("Vimeo")},
        {"an empty optional takes the first separator before it", QStringLiteral("{a}, {b?} - x"),
         t({{"a", "A"}, {"b", ""}}), QStringLiteral("A - x")},
        {"blanks collapse and tabs at the ends go", QStringLiteral("\t{a}   {b}\t"), t({{"a", "A"}, {"b", "B"}}),
         QStringLiteral("A B")},
        {"the standard film template with everything", standardTemplate(FormatType::film),
         tokens([] {
             // Goes through tokens() as well: the year is taken off the title there and put back
             // by the template, so it appears once in the result.
             OriginalSource s = record(SourceCategory::FilmTV, QStringLiteral("The Lantern Keeper (1997)"));
             s.year = QStringLiteral("1997");
             s.studio = QStringLiteral("Greyhollow Pictures");
             return s;
         }()),
         QStringLiteral("The Lantern Keeper (1997)") + Dash + QStringLiteral("Greyhollow Pictures")},
        {"sample data of the social preset", standardTemplate(FormatType::social), sampleTokens(FormatType::social),
         QStringLiteral("Quillvid/@tessaroams")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(apply(c.format, c.tokens), c.expected) << c.what;
}

// Separators next to a bracket go, and so does a bracket pair with nothing in it. In "A ( ) B"
// that leaves two blanks, which collapse into one. At the ends separators are removed repeatedly,
// so both leading dashes of the fourth case disappear.
TEST_F(AttributionFormatterTest, CleanupAlone)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("A (, B)"), QStringLiteral("A (B)")},
        {QStringLiteral("A (B , )"), QStringLiteral("A (B)")},
        {QStringLiteral("A ( ) B"), QStringLiteral("A B")},
        {QStringLiteral(" \u2014  \u2014 A / "), QStringLiteral("A")},
        {QStringLiteral("\u2014 A - "), QStringLiteral("A")},
        {QStringLiteral("/ A"), QStringLiteral("A")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(cleanup(in), out) << qPrintable(in);
}

TEST_F(AttributionFormatterTest, PresetsAndSampleData)
{
    // An ASSERT, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(builtinPresets().size(), 3);
    EXPECT_EQ(builtinPresets().at(0).name, QStringLiteral("minimal"));
    EXPECT_EQ(builtinPresets().at(1).name, QStringLiteral("standard"));
    EXPECT_EQ(builtinPresets().at(2).name, QStringLiteral("full"));
    for (const FormatPreset &p : builtinPresets())
        EXPECT_EQ(p.formats.size(), 7) << qPrintable(p.name);
    // In this preset the year and the platform are optional tokens inside brackets, so a game
    // without them is credited without empty brackets.
    EXPECT_EQ(preset("full").formats.value(FormatType::game),
              QStringLiteral("{title} ({year?})") + Dash + QStringLiteral("{developer} ({platform?})"));
    EXPECT_EQ(allFields().size(), 19);

    // The preview shows each type's standard template over its sample data.
    const QList<std::pair<FormatType, QString>> previews = {
        {FormatType::film, QStringLiteral("The Lantern Keeper (1997)") + Dash + QStringLiteral("Greyhollow Pictures")},
        {FormatType::tv, QStringLiteral("Harbor TV") + Dash + QStringLiteral("Lighthouse Lane (2003)")},
        {FormatType::music, QStringLiteral("The Marrow Lights") + Dash + QStringLiteral("Night Freight (1989)")},
        {FormatType::stock, QStringLiteral("Northlight Images") + Dash + QStringLiteral("City bridge at dusk")},
        {FormatType::other, QStringLiteral("The Evening Ledger")},
    };
    for (const auto &[type, expected] : previews)
        EXPECT_EQ(apply(standardTemplate(type), sampleTokens(type)), expected) << qPrintable(toString(type));
}

// Manual records and original footage share the "other" type, so a change to that template affects
// both. No category in the table leads to the social type.
TEST_F(AttributionFormatterTest, CategoriesMapToTypes)
{
    const QList<std::pair<SourceCategory, FormatType>> table = {
        {SourceCategory::FilmTV, FormatType::film}, {SourceCategory::TV, FormatType::tv},
        {SourceCategory::Game, FormatType::game},   {SourceCategory::Stock, FormatType::stock},
        {SourceCategory::Music, FormatType::music}, {SourceCategory::Manual, FormatType::other},
        {SourceCategory::OriginalFootage, FormatType::other},
    };
    for (const auto &[category, type] : table)
        EXPECT_EQ(formatType(category), type) << qPrintable(toString(category));
}

// The domain is searched for in the whole address, ignoring case, and not just in the host. A host
// that merely contains "tiktok.com" counts, and so does "instagram.com" in a query. An address
// without a known domain, or an empty one, gives "Source".
TEST_F(AttributionFormatterTest, FallbackPlatformFindsADomainAnywhereInTheAddress)
{
    const QList<std::pair<const char *, const char *>> cases = {
        {"https://www.YouTube.com/watch?v=abc", "YouTube"},
        {"https://youtu.be/abc", "YouTube"},
        {"https://media.tiktok.com.cdn.example/v", "TikTok"},
        {"https://example.org/share?from=instagram.com", "Instagram"},
        {"https://mobile.twitter.com/a/status/1", "X"},
        {"https://x.com/a/status/1", "X"},
        {"https://player.vimeo.com/video/1", "Vimeo"},
        {"https://clips.twitch.tv/abc", "Twitch"},
        {"https://bsky.app/profile/a", "Bluesky"},
        {"https://a.bsky.social/post", "Bluesky"},
        {"https://example.org/clip", "Source"},
        {"", "Source"},
    };
    for (const auto &[url, platform] : cases)
        EXPECT_EQ(fallbackPlatform(QString::fromUtf8(url)), QString::fromUtf8(platform)) << url;
}
