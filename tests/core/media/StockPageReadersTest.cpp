/*
 * Builds small pages and checks what the two readers take from them. The Getty reader needs a
 * marked script block whose JSON object has an "asset" object; fields that are missing or of the
 * wrong type stay empty. The Unsplash reader works from the title and meta tags and gives a result
 * if it finds a title or a creator.
 */
#include "core/media/StockPageReaders.h"

#include <gtest/gtest.h>

using namespace ImageMetadata;

namespace {

QString gettyPage(const QString &json)
{
    return QStringLiteral("<html><body><script type='application/json' "
                          "data-component='AssetDetail'>\n  %1\n</script></body></html>")
        .arg(json);
}

// A null argument leaves its tag out, while an empty one still writes it. The texts go in
// unescaped, so a caller writes HTML entities itself.
QString unsplashPage(const QString &title, const QString &twitterTitle,
                     const QString &twitterCreator = {}, const QString &description = {})
{
    QString page = QStringLiteral("<html><head>");
    if (!title.isNull())
        page += QStringLiteral("<title>%1</title>").arg(title);
    if (!twitterTitle.isNull())
        page += QStringLiteral("<meta name=\"twitter:title\" content=\"%1\">").arg(twitterTitle);
    if (!twitterCreator.isNull())
        page += QStringLiteral("<meta name=\"twitter:creator\" content=\"%1\">").arg(twitterCreator);
    if (!description.isNull())
        page += QStringLiteral("<meta name=\"description\" content=\"%1\">").arg(description);
    return page + QStringLiteral("</head></html>");
}

} // namespace

TEST(StockPageReaders, GettyAssetBlock)
{
    // The caption is a number and comes out empty. Of the four keywords, the one without "text"
    // and the one whose text is 3 are passed over, which leaves "storm" and "harbour".
    const auto full = parseGettyHTML(gettyPage(QStringLiteral(
        R"({"asset": {"title": "Storm over the harbour", "artist": "Ana Ruiz",
            "collectionDisplayName": "Moment", "editorialSource": "AFP", "dateCreated": "2021-07-04",
            "location": "Sydney", "licenseType": "rf", "clipLength": "0:12", "assetType": "film",
            "family": "editorial", "caption": 7,
            "keywords": [{"text": "storm"}, {"id": 2}, {"text": 3}, {"text": "harbour"}]}})")));
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (GettyAssetInfo{QStringLiteral("Storm over the harbour"), QStringLiteral(""), QStringLiteral("Ana Ruiz"), QStringLiteral("Moment"), QStringLiteral("AFP"),
                                     QStringLiteral("2021-07-04"), QStringLiteral("Sydney"), QStringLiteral("rf"), QStringLiteral("0:12"), QStringLiteral("film"),
                                     {QStringLiteral("storm"), QStringLiteral("harbour")}, QStringLiteral("editorial")}));

    // A keyword list holding anything but objects gives no keywords.
    const auto mixed =
        parseGettyHTML(gettyPage(QStringLiteral(R"({"asset": {"keywords": [{"text": "a"}, "b"]}})")));
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(mixed->keywords.isEmpty());

    // An empty asset is still a result, with default fields.
    const auto empty = parseGettyHTML(gettyPage(QStringLiteral(R"({"asset": {}})")));
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, GettyAssetInfo{});

    // No result, in turn: a script without the marker, an asset that is a string, a top-level
    // array, broken JSON, and a script that is never closed.
    EXPECT_FALSE(parseGettyHTML(QStringLiteral("<html><script>{\"asset\": {}}</script></html>")));
    EXPECT_FALSE(parseGettyHTML(gettyPage(QStringLiteral(R"({"asset": "x"})"))));
    EXPECT_FALSE(parseGettyHTML(gettyPage(QStringLiteral(R"(["asset"])"))));
    EXPECT_FALSE(parseGettyHTML(gettyPage(QStringLiteral("{not json"))));
    EXPECT_FALSE(parseGettyHTML(
        QStringLiteral("<script data-component='AssetDetail'>{\"asset\": {}}")));
}

TEST(StockPageReaders, UnsplashTitleCreatorUsernameAndKeywords)
{
    // The title ends at its last " photo", so the earlier one stays. The keywords are the text
    // between "photo of" and "by", split at the commas, without the "and" before the last.
    const auto fox = parseUnsplashHTML(unsplashPage(
        QStringLiteral("Red fox photo &amp; friends photo \u2013 Free image on Unsplash"),
        QStringLiteral("Photo by Ana O&#x27;Neil on Unsplash"), QStringLiteral("@ana"),
        QStringLiteral("Download this photo of sky, clouds, and sunset by Ana")));
    ASSERT_TRUE(fox);
    EXPECT_EQ(*fox, (UnsplashInfo{QStringLiteral("Red fox photo & friends"), QStringLiteral("Ana O'Neil"), QStringLiteral("ana"),
                                  {QStringLiteral("sky"), QStringLiteral("clouds"), QStringLiteral("sunset")}}));

    // "&amp;" is undone before "&quot;"; a creator handle without "@" stays as written.
    const auto quoted = parseUnsplashHTML(unsplashPage(
        QStringLiteral("A &amp;quot;quiet&amp;quot; lake"), QString(), QStringLiteral("lena")));
    ASSERT_TRUE(quoted);
    // The first step leaves "&quot;" and the later one turns that into a quotation mark; in the
    // other order the entity would remain in the title.
    EXPECT_EQ(quoted->title, QStringLiteral("A \"quiet\" lake"));
    EXPECT_EQ(quoted->creator, QStringLiteral(""));
    EXPECT_EQ(quoted->username, QStringLiteral("lena"));
    EXPECT_TRUE(quoted->keywords.isEmpty());

    const auto creatorOnly = parseUnsplashHTML(
        unsplashPage(QString(), QStringLiteral("Photo by Ben &amp; Co on Unsplash")));
    ASSERT_TRUE(creatorOnly);
    EXPECT_EQ(creatorOnly->creator, QStringLiteral("Ben & Co"));
    EXPECT_EQ(creatorOnly->title, QStringLiteral(""));

    // The text lacks the "Photo by" form, so neither a title nor a creator is found.
    EXPECT_FALSE(parseUnsplashHTML(unsplashPage(QString(), QStringLiteral("Unsplash+ image"))));
    EXPECT_FALSE(parseUnsplashHTML(QStringLiteral("<title>unclosed")));
}
