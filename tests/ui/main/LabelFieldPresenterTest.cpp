/*
 * Types, moves and accepts labels in LabelFieldPresenter and checks the text, the offers and the
 * selected row after each step. The offers come from rows written to a real log in a temporary
 * home, so a test logs its labels first and then types.
 */
#include "ui/main/LabelFieldPresenter.h"

#include "TempHome.h"

#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

class LabelFieldPresenterTest : public TempHomeTest
{
protected:
    // Logs one row per label, so the field's offers come from the real download log.
    void logLabels(const QStringList &labels)
    {
        // Numbering gives each row its own video id and address, even when two rows carry the same
        // label.
        int n = 0;
        for (const QString &label : labels) {
            const QString id = QStringLiteral("id%1").arg(++n);
            library().log().log(
                {.handle = QStringLiteral("@someone"),
                 .displayName = QStringLiteral("Someone"),
                 .title = QStringLiteral("t"),
                 .url = QStringLiteral("https://v.example/") + id,
                 .uploadDate = QStringLiteral("20240101"),
                 .videoId = id,
                 .filename = id + QStringLiteral(".mp4"),
                 .projectTag = label});
        }
        m_model.reloadTags();
    }

    // Labels are handed over as a function, so reloadTags can ask the log again after logLabels
    // has written to it.
    LabelFieldPresenter m_model{[this] { return library().log().existingTags(); }};
};

// "News" comes back as "news", and neither logged spelling of that word is offered, since an offer
// must add something to the text. With no row selected, accept takes the first offer.
TEST_F(LabelFieldPresenterTest, TypingListsLongerLoggedLabelsAndReturnAcceptsOne)
{
    logLabels({QStringLiteral("news"), QStringLiteral("news-2024"), QStringLiteral("News")});
    m_model.setText(QStringLiteral("News"));
    EXPECT_EQ(m_model.text(), QStringLiteral("news"));
    EXPECT_EQ(m_model.suggestions(), QStringList{QStringLiteral("news-2024")});

    m_model.accept();
    EXPECT_EQ(m_model.text(), QStringLiteral("news-2024"));
    EXPECT_TRUE(m_model.suggestions().isEmpty());
    EXPECT_EQ(m_model.selected(), -1);

    m_model.accept(); // nothing listed: the text stays
    EXPECT_EQ(m_model.text(), QStringLiteral("news-2024"));
}

TEST_F(LabelFieldPresenterTest, ArrowsStayWithinTheFiveShownOffers)
{
    QStringList labels;
    for (char c = 'a'; c <= 'g'; ++c)
        labels.append(QStringLiteral("news-") + QLatin1Char(c));
    logLabels(labels);
    m_model.setText(QStringLiteral("n"));
    ASSERT_EQ(m_model.suggestions().size(), 7);
    EXPECT_EQ(m_model.shownSuggestions().size(), 5);

    const struct {
        int delta;
        int selected;
    } keys[] = {{+1, 0}, {+1, 1}, {+1, 2}, {+1, 3}, {+1, 4}, {+1, 4}, {-1, 3}, {-1, 2}, {-1, 1}, {-1, 0}, {-1, -1}, {-1, -1}};
    // The selection stops at 4, the last shown row, and at -1, no row. A move that changes nothing
    // still returns true while there are offers.
    for (const auto &k : keys) {
        EXPECT_TRUE(m_model.moveSelection(k.delta));
        EXPECT_EQ(m_model.selected(), k.selected);
    }
    // From -1, two moves reach row 1, the second label.
    m_model.moveSelection(+1);
    m_model.moveSelection(+1);
    m_model.accept();
    EXPECT_EQ(m_model.text(), QStringLiteral("news-b"));

    m_model.setText(QString());
    EXPECT_FALSE(m_model.moveSelection(+1)); // nothing offered: the key belongs to the focused control
    EXPECT_EQ(m_model.selected(), -1);
}

TEST_F(LabelFieldPresenterTest, ClickingAnOfferListsTheLongerOnesAgain)
{
    logLabels({QStringLiteral("news"), QStringLiteral("news-2024")});
    m_model.setText(QStringLiteral("ne"));
    m_model.pick(QStringLiteral("news"));
    EXPECT_EQ(m_model.text(), QStringLiteral("news"));
    EXPECT_EQ(m_model.suggestions(), QStringList{QStringLiteral("news-2024")});
}

// An empty label is allowed, while "ab" is too short. "a!b" has three characters as typed and is
// still refused, so the raw length alone does not decide.
TEST_F(LabelFieldPresenterTest, ValidityFollowsTheLength)
{
    const struct {
        const char *typed;
        bool valid;
    } cases[] = {{"", true}, {"ab", false}, {"abc", true}, {"a!b", false}};
    for (const auto &c : cases) {
        m_model.setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(m_model.isValid(), c.valid) << c.typed;
    }
}
