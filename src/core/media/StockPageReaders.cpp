/*
 * Extracts asset details from the text of a stock page with plain string searches instead of an
 * HTML parser. parseGettyHTML cuts out an embedded JSON block and copies members of its "asset"
 * object; parseUnsplashHTML reads the title element and the content of meta tags. A single absent
 * detail leaves its field empty, and nothing is returned only when the block or the identifying
 * fields are missing.
 */
#include "core/media/StockPageReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ImageMetadata {

namespace {

QString stringMember(const QJsonObject &object, const QString &name)
{
    // A number, null or missing member counts as absent and gives an empty string.
    const QJsonValue value = object.value(name);
    return value.isString() ? value.toString() : QString();
}

// The "text" of each keyword object; a list holding anything but objects gives no keywords.
QStringList keywordTexts(const QJsonValue &keywords)
{
    if (!keywords.isArray())
        return {};
    const QJsonArray array = keywords.toArray();
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isObject(); }))
        return {};
    QStringList texts;
    // An object without a string "text" is passed over and does not discard the others.
    for (const QJsonValue &keyword : array) {
        const QJsonValue text = keyword.toObject().value(QLatin1String("text"));
        if (text.isString())
            texts += text.toString();
    }
    return texts;
}

// The characters after the first occurrence of `marker` up to the next double quote; empty
// without the marker or the closing quote.
QString metaValue(const QString &page, QStringView marker)
{
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = at + marker.size();
    // The search starts behind the marker because the markers contain double quotes themselves.
    const qsizetype end = page.indexOf(u'"', start);
    return end < 0 ? QString() : page.mid(start, end - start);
}

// The text between the end of the first `opening` and the start of the last `closing`; empty
// when either is missing or they overlap.
std::optional<QString> between(const QString &text, QStringView opening, QStringView closing)
{
    const qsizetype open = text.indexOf(opening);
    // Taking the last `closing` lets the text contain those words: "Photo of sun, stand by me by
    // Ann" between " of " and " by " gives "sun, stand by me".
    const qsizetype close = text.lastIndexOf(closing);
    // The two can share a space: in "x of by y" the opening ends at 5 but the closing starts at 4,
    // so there is no text between them.
    if (open < 0 || close < 0 || close < open + opening.size())
        return std::nullopt;
    const qsizetype start = open + opening.size();
    return text.mid(start, close - start);
}

QString unescapedApostropheAndAmpersand(QString text)
{
    // The ampersand comes last, so "&amp;#x27;" ends as the literal "&#x27;" and is not decoded
    // twice.
    return text.replace(QLatin1String("&#x27;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

QString pageTitle(const QString &page)
{
    const qsizetype open = page.indexOf(QLatin1String("<title>"));
    if (open < 0)
        return {};
    // 7 is the length of "<title>".
    const qsizetype start = open + 7;
    const qsizetype end = page.indexOf(QLatin1String("</title>"), start);
    if (end < 0)
        return {};
    QString title = page.mid(start, end - start);
    // Cuts from the last " photo" on, so "Old photo album photo - Free" becomes "Old photo album".
    const qsizetype cut = title.lastIndexOf(QLatin1String(" photo"));
    if (cut >= 0)
        title.truncate(cut);
    // "&amp;" goes before "&quot;", so an escaped "&amp;quot;" also ends as a quote.
    return unescapedApostropheAndAmpersand(title.trimmed())
        .replace(QLatin1String("&quot;"), QLatin1String("\""));
}

QStringList descriptionKeywords(const QString &description)
{
    const auto list = between(description, u" of ", u" by ");
    if (!list)
        return {};
    QStringList keywords;
    for (const QString &piece : list->split(u',')) {
        QString keyword = piece.trimmed();
        // Handles the end of a written list: "sea, sky, and sand" gives "sea", "sky" and "sand".
        // An "and" inside a piece stays.
        if (keyword.startsWith(QLatin1String("and ")))
            keyword.remove(0, 4);
        if (!keyword.isEmpty())
            keywords += keyword;
    }
    return keywords;
}

} // namespace

std::optional<GettyAssetInfo> parseGettyHTML(const QString &page)
{
    // The marker includes the ">" of the opening tag, so the JSON starts right after it.
    const QLatin1String marker("data-component='AssetDetail'>");
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + marker.size();
    const qsizetype end = page.indexOf(QLatin1String("</script>"), start);
    if (end < 0)
        return std::nullopt;

    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(page.mid(start, end - start).trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // The "asset" object is required, but each of its members is optional.
    const QJsonValue assetValue = document.object().value(QLatin1String("asset"));
    if (!assetValue.isObject())
        return std::nullopt;

    const QJsonObject asset = assetValue.toObject();
    const auto member = [&asset](const char *name) { return stringMember(asset, QLatin1String(name)); };
    GettyAssetInfo info;
    info.title = member("title");
    info.caption = member("caption");
    info.artist = member("artist");
    info.collection = member("collectionDisplayName");
    info.editorialSource = member("editorialSource");
    info.dateCreated = member("dateCreated");
    info.location = member("location");
    info.licenseType = member("licenseType");
    info.clipLength = member("clipLength");
    info.assetType = member("assetType");
    info.keywords = keywordTexts(asset.value(QLatin1String("keywords")));
    info.family = member("family");
    return info;
}

std::optional<UnsplashInfo> parseUnsplashHTML(const QString &page)
{
    UnsplashInfo info;
    info.title = pageTitle(page);
    const QString twitterTitle = metaValue(page, u"twitter:title\" content=\"");
    // The creator stays empty unless the title has both phrases: "Photo by Ann on Unsplash" gives
    // "Ann".
    if (const auto name = between(twitterTitle, u"Photo by ", u" on Unsplash"))
        info.creator = unescapedApostropheAndAmpersand(*name);
    info.username = metaValue(page, u"twitter:creator\" content=\"");
    if (info.username.startsWith(u'@'))
        info.username.remove(0, 1);
    info.keywords = descriptionKeywords(metaValue(page, u"name=\"description\" content=\""));
    // A user name or keywords alone do not make a result; a title or a creator is needed.
    if (info.title.isEmpty() && info.creator.isEmpty())
        return std::nullopt;
    return info;
}

} // namespace ImageMetadata
