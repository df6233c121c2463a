#include "ui/widgets/FixedWidthMenu.h"

#include <QAbstractItemView>
#include <QFont>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QFont pixelFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// The popup is the menu's only child window.
bool hasPopup(const QComboBox &menu)
{
    for (const QObject *child : menu.children()) {
        if (child->isWidgetType() && static_cast<const QWidget *>(child)->isWindow())
            return true;
    }
    return false;
}

} // namespace

// The menu stands exactly as a combo box that Qt sizes by its minimum length with an icon, at any
// font, length or number of items, so the toolbar around it keeps its height and its place.
TEST(FixedWidthMenuTest, ItIsSizedAsAComboBoxSizedByItsMinimumLengthWithAnIcon)
{
    QStringList many;
    for (int n = 0; n < 3000; ++n)
        many << QStringLiteral("a label long enough to be wider than the menu %1").arg(n);
    const struct
    {
        int pixels;
        int characters;
        QSize icon;
        QStringList items;
    } cases[] = {
        {11, 8, QSize(), {}},
        {11, 8, QSize(), many},
        {9, 12, QSize(), {QStringLiteral("all platforms")}},
        {24, 8, QSize(), many},
        {11, 8, QSize(32, 32), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " px, " << c.characters << " characters, icon "
                                        << c.icon.width() << ", " << c.items.size() << " items");
        FixedWidthMenu menu(140, c.characters);
        QComboBox qt;
        qt.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        qt.setMinimumContentsLength(c.characters);
        qt.setFixedWidth(140);
        for (QComboBox *box : {static_cast<QComboBox *>(&menu), &qt}) {
            box->setFont(pixelFont(c.pixels));
            if (c.icon.isValid())
                box->setIconSize(c.icon);
            box->addItems(c.items);
        }
        EXPECT_EQ(menu.sizeHint(), qt.sizeHint());
        EXPECT_EQ(menu.minimumSizeHint(), qt.minimumSizeHint());
        EXPECT_EQ(menu.width(), 140);
    }
}

// Nothing of the popup is made with the menu; once opened, its list is drawn in the menu's font,
// the one set before it existed and any set after.
TEST(FixedWidthMenuTest, ItsPopupIsMadeOnOpeningInTheMenusFont)
{
    FixedWidthMenu menu(150, 8);
    menu.setFont(pixelFont(11));
    menu.addItems({QStringLiteral("select by label..."), QStringLiteral("project 1")});
    menu.show();
    EXPECT_FALSE(hasPopup(menu));

    menu.showPopup();
    ASSERT_TRUE(hasPopup(menu));
    EXPECT_EQ(menu.view()->font().pixelSize(), 11);
    menu.hidePopup();

    menu.setFont(pixelFont(15));
    EXPECT_EQ(menu.view()->font().pixelSize(), 15);
}

// Choices replace every item before them in one step: the prompt first and current, a separator
// that cannot be chosen where asked for, then each choice's text in its order.
TEST(FixedWidthMenuTest, ItsChoicesComeInOneStepAfterThePromptAndItsSeparator)
{
    FixedWidthMenu menu(150, 8);
    menu.addItems({QStringLiteral("left from before"), QStringLiteral("and this")});
    QStringList many;
    for (int n = 0; n < 3000; ++n)
        many << QStringLiteral("project %1").arg(n);
    const struct
    {
        const char *name;
        QString prompt;
        bool separated;
        QStringList choices;
    } cases[] = {
        {"labels after a separator", QStringLiteral("select by label..."), true, many},
        {"platforms, no separator", QStringLiteral("all platforms"), false, {QStringLiteral("V"), QStringLiteral("S")}},
        {"nothing to choose", QStringLiteral("all platforms"), false, {}},
        {"a separator before nothing", QStringLiteral("select by label..."), true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        menu.setCurrentIndex(menu.count() - 1);
        QAbstractItemModel *before = menu.model();
        int resets = 0;
        int inserts = 0;
        const QMetaObject::Connection reset =
            QObject::connect(before, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
        const QMetaObject::Connection inserted =
            QObject::connect(before, &QAbstractItemModel::rowsInserted, [&inserts] { ++inserts; });
        menu.setChoices(c.prompt, c.separated, c.choices);
        QObject::disconnect(reset);
        QObject::disconnect(inserted);
        if (menu.model() == before)
            EXPECT_EQ(resets, 1) << "set in one step";
        EXPECT_EQ(inserts, 0);

        const int first = c.separated ? 2 : 1;
        EXPECT_EQ(menu.firstChoice(), first);
        ASSERT_EQ(menu.count(), first + c.choices.size());
        EXPECT_EQ(menu.currentIndex(), 0);
        EXPECT_EQ(menu.currentText(), c.prompt);
        if (c.separated) {
            const QModelIndex separator = menu.model()->index(1, 0);
            EXPECT_EQ(separator.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
            EXPECT_FALSE(separator.flags() & Qt::ItemIsEnabled);
            EXPECT_TRUE(menu.itemText(1).isEmpty());
        }
        for (int n = 0; n < c.choices.size(); ++n)
            ASSERT_EQ(menu.itemText(first + n), c.choices.at(n)) << n;
        if (!c.choices.isEmpty())
            EXPECT_TRUE(menu.model()->index(menu.count() - 1, 0).flags() & Qt::ItemIsSelectable);
    }
}
