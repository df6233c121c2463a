/*
 * Turns the record of an original source into one line of credit text. format() takes the type
 * from the source's category, fetches the user's template or the standard one, and lets apply()
 * fill it with the values from tokens(); apply() ends in cleanup(), which removes what empty
 * values leave behind. Templates know two placeholders: "{key}" becomes the value or nothing, and
 * "{key?}" with an empty value also takes the separator before it away.
 */
#include "core/attribution/AttributionFormatter.h"

#include "core/base/Blanks.h"
#include "core/base/Defaults.h"

#include <QRegularExpression>

namespace AttributionFormatter {

namespace {

// Must stay above the two separator lists: they copy it, and objects in one source file are
// initialised from top to bottom.
const QString Dash = QStringLiteral(" \u2014 ");

// What an empty optional token takes with it, tried in this order.
const QString optionalSeparators[] = {Dash, QStringLiteral(" / "), QStringLiteral(" - "),
                                      QStringLiteral(", "), QStringLiteral(" ")};

// What may not stand at either end of a credit, tried in this order.
const QString danglingSeparators[] = {Dash, QStringLiteral(" / "), QStringLiteral(" - "),
                                      QStringLiteral("\u2014 "), QStringLiteral("/ ")};

QString valueOf(const std::optional<QString> &field)
{
    return field.value_or(QString());
}

// The field when the record has it (even empty), else the fall-back field's value.
QString presentOr(const std::optional<QString> &field, const std::optional<QString> &fallback)
{
    return field ? *field : valueOf(fallback);
}

// Changes a token that is already in the list and ignores an unknown key, so tokens() has to lay
// out the keys of allFields() first. A key missing there would lose its value without notice.
void set(Tokens &tokens, const char *key, const QString &value)
{
    const QString name = QString::fromLatin1(key);
    for (Token &token : tokens) {
        if (token.key == name) {
            token.value = value;
            return;
        }
    }
}

// Pairs texts with types by position. The list may not be longer than allFormatTypes, because the
// iterator isn't checked against its end.
QMap<FormatType, QString> presetFormats(std::initializer_list<const char *> texts)
{
    QMap<FormatType, QString> formats;
    auto type = allFormatTypes.begin();
    for (const char *text : texts)
        formats.insert(*type++, QString::fromUtf8(text));
    return formats;
}

} // namespace

const QList<FormatPreset> &builtinPresets()
{
    // Built on the first call and shared from then on; the language makes the initialisation of a
    // local static happen once, even with several threads calling.
    static const QList<FormatPreset> presets = [] {
        QMap<FormatType, QString> standard;
        for (FormatType type : allFormatTypes)
            standard.insert(type, standardTemplate(type));
        // Templates in the order of FormatType: social, film, tv, game, music, stock, other.
        return QList<FormatPreset>{
            {QStringLiteral("minimal"),
             presetFormats({"{platform}/{handle}", "{studio}", "{network}", "{developer}", "{artist}",
                            "{provider}", "{creator}"})},
            {QStringLiteral("standard"), standard},
            {QStringLiteral("full"),
             presetFormats({"{platform}/{handle} \u2014 {title}", "{title} ({year?}) \u2014 {studio?}",
                            "{network} \u2014 {title} (S{season?}E{episode?})",
                            "{title} ({year?}) \u2014 {developer} ({platform?})",
                            "{artist} \u2014 {title} ({album?}, {year?})", "{provider} \u2014 {title}",
                            "{creator} \u2014 {title}"})},
        };
    }();
    return presets;
}

// tokens() lays out its list in this order, and apply() resolves placeholders in the order of that
// list. A new template field has to be added here before tokens() can give it a value.
const QStringList &allFields()
{
    static const QStringList fields = {
        QStringLiteral("title"),   QStringLiteral("year"),     QStringLiteral("studio"),
        QStringLiteral("network"), QStringLiteral("developer"), QStringLiteral("artist"),
        QStringLiteral("provider"), QStringLiteral("creator"), QStringLiteral("director"),
        QStringLiteral("season"),  QStringLiteral("episode"),  QStringLiteral("episodeTitle"),
        QStringLiteral("assetId"), QStringLiteral("label"),    QStringLiteral("agency"),
        QStringLiteral("platform"), QStringLiteral("handle"),  QStringLiteral("display"),
        QStringLiteral("album")};
    return fields;
}

// Reads under the same key that setFormatString() writes, the text of the type, so renaming a
// type's text would cut users off from their stored templates.
QString formatString(const Defaults &settings, FormatType type)
{
    return settings.attributionFormat(toString(type)).value_or(standardTemplate(type));
}

void setFormatString(Defaults &settings, const QString &format, FormatType type)
{
    settings.setAttributionFormat(toString(type), format);
}

// Returns a token for each key of allFields(), empty where the record or its category has nothing
// to give. That way apply() replaces those placeholders with nothing instead of leaving them in
// the credit.
Tokens tokens(const OriginalSource &source)
{
    Tokens tokens;
    for (const QString &key : allFields())
        tokens.append({key, QString()});

    const QString year = valueOf(source.year);
    set(tokens, "year", year);

    QString title = source.title;
    const QString ownYear = QLatin1Char('(') + year + QLatin1Char(')');
    // Templates print the year themselves, so a title that already ends in it would show it twice.
    // With the year "1997", "The Lantern Keeper (1997)" loses its last 6 characters and then the
    // blank before them. Without the check for an empty year, a title ending in "()" would be cut
    // as well.
    if (!year.isEmpty() && title.endsWith(ownYear))
        title = Blanks::trimmed(title.chopped(ownYear.size()));
    set(tokens, "title", title);

    set(tokens, "director", valueOf(source.director));
    set(tokens, "season", valueOf(source.season));
    set(tokens, "episode", valueOf(source.episode));
    set(tokens, "episodeTitle", valueOf(source.episodeTitle));

    // The name that gets the credit goes under the key its category's templates use, and again
    // under "display", which is filled for every category. The credit keys of the other categories
    // stay empty.
    QString display;
    switch (source.sourceType) {
    case SourceCategory::FilmTV:
        display = presentOr(source.studio, source.creator);
        set(tokens, "studio", display);
        break;
    case SourceCategory::TV:
        display = presentOr(source.outlet, source.studio);
        set(tokens, "network", display);
        break;
    case SourceCategory::Game:
        display = valueOf(source.developer);
        set(tokens, "developer", display);
        set(tokens, "platform", valueOf(source.platform));
        break;
    case SourceCategory::Stock:
        display = presentOr(source.provider, source.creator);
        set(tokens, "provider", display);
        set(tokens, "agency", valueOf(source.agency));
        set(tokens, "assetId", valueOf(source.assetId));
        break;
    case SourceCategory::Music:
        display = presentOr(source.creator, source.provider);
        set(tokens, "artist", display);
        set(tokens, "label", valueOf(source.provider));
        set(tokens, "album", valueOf(source.album));
        break;
    case SourceCategory::Manual:
    case SourceCategory::OriginalFootage:
        display = presentOr(source.creator, source.studio);
        set(tokens, "creator", display);
        break;
    }
    set(tokens, "display", display);
    return tokens;
}

QString apply(const QString &format, const Tokens &tokens)
{
    QString text = format;
    for (const Token &token : tokens) {
        const QString optional = QLatin1Char('{') + token.key + QStringLiteral("?}");
        if (!text.contains(optional))
            continue;
        if (!token.value.isEmpty()) {
            text.replace(optional, token.value);
            continue;
        }
        bool tookSeparator = false;
        // The order matters: ", " has to be tried before the single blank, or ", {year?}" would
        // lose its blank and leave the comma behind.
        for (const QString &separator : optionalSeparators) {
            if (text.contains(separator + optional)) {
                text.replace(separator + optional, QString());
                tookSeparator = true;
                break;
            }
        }
        // A placeholder at the start of the text or right after "(" has no separator before it and
        // simply disappears.
        if (!tookSeparator)
            text.replace(optional, QString());
    }
    // Replaces the plain form even when the value is empty. A placeholder whose key has no token
    // stays in the text as the user typed it.
    for (const Token &token : tokens)
        text.replace(QLatin1Char('{') + token.key + QLatin1Char('}'), token.value);
    return cleanup(text);
}

QString cleanup(const QString &text)
{
    // Compiled once per thread: a credit is printed for every row of a report.
    const auto pattern = [](const char *raw) {
        return QRegularExpression(QString::fromLatin1(raw), QRegularExpression::UseUnicodePropertiesOption);
    };
    thread_local const QRegularExpression openComma = pattern(R"(\(\s*,\s*)");
    thread_local const QRegularExpression closeComma = pattern(R"(\s*,\s*\))");
    thread_local const QRegularExpression emptyParentheses = pattern(R"(\(\s*\))");
    thread_local const QRegularExpression blankRun = pattern(" {2,}");

    QString result = text;
    // The comma steps come before the empty parentheses because they can produce them: "(, )"
    // first becomes "()" and then goes. Removing the parentheses can leave two blanks side by
    // side, so runs of blanks are joined after that, which the separators below rely on to match.
    result.replace(openComma, QStringLiteral("("));
    result.replace(closeComma, QStringLiteral(")"));
    result.replace(emptyParentheses, QString());
    result.replace(blankRun, QStringLiteral(" "));

    for (const QString &separator : danglingSeparators) {
        while (result.startsWith(separator))
            result.remove(0, separator.size());
        while (result.endsWith(separator))
            result.chop(separator.size());
    }
    return Blanks::trimmed(result);
}

QString format(const Defaults &settings, const OriginalSource &source)
{
    return apply(formatString(settings, formatType(source.sourceType)), tokens(source));
}

QString fallbackPlatform(const QString &url)
{
    struct Domain
    {
        const char *text;
        const char *platform;
    };
    // A plain substring test on the whole address, first match wins.
    static constexpr Domain domains[] = {
        {"youtube.com", "YouTube"}, {"youtu.be", "YouTube"},   {"tiktok.com", "TikTok"},
        {"instagram.com", "Instagram"}, {"twitter.com", "X"},  {"x.com", "X"},
        {"vimeo.com", "Vimeo"},     {"twitch.tv", "Twitch"},   {"bsky.app", "Bluesky"},
        {"bsky.social", "Bluesky"},
    };
    // The table is in lower case and the search is case-sensitive, so the address is lowered
    // first. An empty address contains none of the texts and ends at "Source".
    const QString address = url.toLower();
    for (const Domain &domain : domains) {
        if (address.contains(QLatin1String(domain.text)))
            return QString::fromLatin1(domain.platform);
    }
    return QStringLiteral("Source");
}

} // namespace AttributionFormatter
