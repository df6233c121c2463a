/*
 * Holds the fixed facts about each type of credit: its text, its standard template, the category
 * it serves and its sample values. Texts and templates come from one table read by position, while
 * categories and samples are chosen by switches. A new type therefore needs an enumerator, an
 * entry in allFormatTypes, a table row at the same position and a case in sampleTokens().
 */
#include "core/attribution/AttributionFormatType.h"

namespace AttributionFormatter {

namespace {

struct TypeRow
{
    FormatType type;
    const char *text;
    const char *standard;
};

// In the order of FormatType. The dash is the em dash, a blank on each side.
constexpr TypeRow typeTable[] = {
    {FormatType::social, "social", "{platform}/{handle}"},
    {FormatType::film, "film", "{title} ({year}) \u2014 {studio}"},
    {FormatType::tv, "tv", "{network} \u2014 {title} ({year})"},
    {FormatType::game, "game", "{title} ({year}) \u2014 {developer}"},
    {FormatType::music, "music", "{artist} \u2014 {title} ({year})"},
    {FormatType::stock, "stock", "{provider} \u2014 {title}"},
    {FormatType::other, "other", "{creator}"},
};

// Uses the enumerator's number as the index and compares nothing, so a row out of order would give
// a type its neighbour's texts, and a missing last row would be read past the end.
const TypeRow &row(FormatType type)
{
    return typeTable[static_cast<std::size_t>(type)];
}

Tokens tokenList(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    Tokens tokens;
    for (const auto &[key, value] : pairs)
        tokens.append({QString::fromUtf8(key), QString::fromUtf8(value)});
    return tokens;
}

} // namespace

// The first token with the key wins. A missing key and an empty value give the same empty string,
// so callers can't tell them apart.
QString tokenValue(const Tokens &tokens, const QString &key)
{
    for (const Token &token : tokens) {
        if (token.key == key)
            return token.value;
    }
    return {};
}

QString toString(FormatType type)
{
    return QString::fromUtf8(row(type).text);
}

QString standardTemplate(FormatType type)
{
    // The table's dashes take several bytes in UTF-8; read as Latin-1 they would become several
    // wrong characters.
    return QString::fromUtf8(row(type).standard);
}

// No category leads to FormatType::social. The switch has no default, so a compiler can warn about
// a category without a case; the last return catches values outside the enumeration.
FormatType formatType(SourceCategory category)
{
    switch (category) {
    case SourceCategory::FilmTV:
        return FormatType::film;
    case SourceCategory::TV:
        return FormatType::tv;
    case SourceCategory::Game:
        return FormatType::game;
    case SourceCategory::Stock:
        return FormatType::stock;
    case SourceCategory::Music:
        return FormatType::music;
    case SourceCategory::Manual:
    case SourceCategory::OriginalFootage:
        return FormatType::other;
    }
    return FormatType::other;
}

Tokens sampleTokens(FormatType type)
{
    switch (type) {
    case FormatType::social:
        return tokenList({{"platform", "Quillvid"}, {"handle", "@tessaroams"}, {"display", "Tessa Roams"},
                          {"title", "Five Budget Cameras Compared"}, {"year", "2024"}});
    case FormatType::film:
        return tokenList({{"title", "The Lantern Keeper"}, {"year", "1997"}, {"studio", "Greyhollow Pictures"},
                          {"director", "Odile Marchetti"}});
    case FormatType::tv:
        return tokenList({{"network", "Harbor TV"}, {"title", "Lighthouse Lane"}, {"year", "2003"},
                          {"season", "1"}, {"episode", "1"}, {"episodeTitle", "First Watch"}});
    case FormatType::game:
        return tokenList({{"title", "Crystal Rover 2"}, {"year", "1992"}, {"developer", "Pinefield Games"},
                          {"platform", "Vectra 16"}});
    case FormatType::music:
        return tokenList({{"artist", "The Marrow Lights"}, {"label", "Slate Harbor Records"},
                          {"album", "Night Freight"}, {"title", "Night Freight"}, {"year", "1989"}});
    case FormatType::stock:
        return tokenList({{"provider", "Northlight Images"}, {"agency", "Northlight Editorial"},
                          {"assetId", "5082917364"}, {"title", "City bridge at dusk"}, {"year", "2023"}});
    case FormatType::other:
        return tokenList({{"creator", "The Evening Ledger"}, {"title", "Sample Article Headline"}, {"year", "2024"}});
    }
    return {};
}

} // namespace AttributionFormatter

// The header declares this specialisation because the language requires it to be known before its
// first use. The search covers allFormatTypes, so a type left out of that array would not be found
// by its text.
template <>
std::optional<AttributionFormatter::FormatType> fromString<AttributionFormatter::FormatType>(const QString &text)
{
    return caseWithText(AttributionFormatter::allFormatTypes, text);
}
