#include "ui/main/AddressText.h"
#include "ui/widgets/ProjectLabel.h"


#include <gtest/gtest.h>

TEST(AddressText, FieldDropsLineBreaksAndTrimsBlanks)
{
    const struct {
        const char16_t *typed;
        const char16_t *kept;
    } cases[] = {
        {u"https://a.example/v", u"https://a.example/v"},
        {u"  https://a.example/v\t ", u"https://a.example/v"},
        // Pasted lines join with nothing between them and are handled as one address.
        {u"https://a.example/1\nhttps://b.example/2", u"https://a.example/1https://b.example/2"},
        {u"https://a.example/1\r\nhttps://b.example/2\r\n", u"https://a.example/1https://b.example/2"},
        {u"a b", u"a b"}, // a blank inside stays
        {u"\u00a0\u2003https://a.example/v\u3000", u"https://a.example/v"}, // Unicode spaces at the ends
        {u" \n ", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        EXPECT_EQ(AddressText::normalizeField(QString::fromUtf16(c.typed)), QString::fromUtf16(c.kept));
    }
}

TEST(ProjectLabel, NormalisesTypedText)
{
    const struct {
        const char16_t *typed;
        const char16_t *once;
        const char16_t *settled;
    } cases[] = {
        {u"My Project 2026!", u"my-project-2026", u"my-project-2026"},
        {u"Café Noir", u"caf-noir", u"caf-noir"},
        {u"a  b", u"a-b", u"a-b"},
        {u"a   b", u"a--b", u"a-b"}, // one pass leaves two of three dashes; the next settles it
        {u"snake_case.tag", u"snakecasetag", u"snakecasetag"},
        {u"tab\there\nnl", u"tabherenl", u"tabherenl"},
        {u"٣ ½ ²", u"٣-½-²", u"٣-½-²"},        // numbers of other scripts, fractions, superscripts
        {u"emoji🎬label", u"emojilabel", u"emojilabel"},
        {u"\U0001D7D0\U0001D7D1x", u"\U0001D7D0\U0001D7D1x", u"\U0001D7D0\U0001D7D1x"}, // digits outside the BMP
        {u"abcdefghijklmnopqrstuvwxyz0123", u"abcdefghijklmnopqrstuvwx", u"abcdefghijklmnopqrstuvwx"},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(ProjectLabel::normalizeOnce(typed), QString::fromUtf16(c.once));
        EXPECT_EQ(ProjectLabel::normalize(typed), QString::fromUtf16(c.settled));
    }
}

TEST(ProjectLabel, CutCountsCodePointsNotUtf16Units)
{
    // 30 mathematical bold digits (two UTF-16 units each): 24 of them stay, none split in half.
    QString digits;
    for (int i = 0; i < 30; ++i)
        digits += QString::fromUcs4(U"\U0001D7CE", 1);
    const QString kept = ProjectLabel::normalize(digits);
    EXPECT_EQ(ProjectLabel::length(kept), 24);
    EXPECT_EQ(kept.size(), 48);
    EXPECT_FALSE(kept.back().isHighSurrogate());
    // Two such digits and a letter are a valid three-character label.
    EXPECT_TRUE(ProjectLabel::isValid(QString::fromUcs4(U"\U0001D7CE\U0001D7CFa", 3)));
}

TEST(ProjectLabel, Validity)
{
    const struct {
        const char *label;
        bool valid;
    } cases[] = {{"", true}, {"a", false}, {"ab", false}, {"abc", true}, {"abcdefghijklmnopqrstuvwx", true}};
    for (const auto &c : cases)
        EXPECT_EQ(ProjectLabel::isValid(QString::fromLatin1(c.label)), c.valid) << c.label;
}

TEST(ProjectLabel, SuggestionsAreLongerLabelsWithTheTypedPrefix)
{
    const QStringList logged{QStringLiteral("News"), QStringLiteral("city-council"), QStringLiteral("news"),
                             QStringLiteral("news-2024"), QStringLiteral("newsroom")};
    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"news", {QStringLiteral("news-2024"), QStringLiteral("newsroom")}}, // the exact match is not offered
        {"n", {QStringLiteral("news"), QStringLiteral("news-2024"), QStringLiteral("newsroom")}},
        {"", {}},
        {"city-council", {}},
        {"x", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProjectLabel::suggestions(logged, QString::fromLatin1(c.typed)), c.expected) << c.typed;
}
