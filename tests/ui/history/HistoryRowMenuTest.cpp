/*
 * Checks the row menu as plain data: the builder turns a set of inputs into a tree of items, and
 * the cases read titles, actions, tiers and formats from it without opening a widget. The helpers
 * flatten one level into titles, find an item by title and supply inputs that a case then changes
 * in one respect. The last two cases check the rules for music tags and for the row's background,
 * the first of them also through the built menu.
 */
#include "ui/history/HistoryRowMenu.h"
#include "ui/history/HistoryRowRules.h"

#include <gtest/gtest.h>

using HistoryRowMenu::Action;
using HistoryRowMenu::Item;
using ProxyQueueManager::Format;

namespace {

// The titles of a level, "-" for a divider.
QStringList titles(const QList<Item> &items)
{
    QStringList texts;
    // Submenus are not entered; their titles come from a separate call with the item's children.
    for (const Item &item : items)
        texts.append(item.kind == Item::Kind::Divider ? QStringLiteral("-") : item.title);
    return texts;
}

// The first item of this level with that title, or null. The pointer leads into `items`, so a
// caller that reads the item keeps the list in a variable; a temporary list will do only for a
// test against null.
const Item *find(const QList<Item> &items, const QString &title)
{
    for (const Item &item : items) {
        if (item.title == title)
            return &item;
    }
    return nullptr;
}

HistoryRowMenu::Inputs inputs(const QString &filename = QStringLiteral("clip.mp4"))
{
    HistoryRowMenu::Inputs in;
    in.filename = filename;
    // The slots count by position: draft, standard, high.
    in.presets = {QStringLiteral("video low"), QStringLiteral("video default"), QStringLiteral("video high")};
    return in;
}

} // namespace

// Covers the places where the menu depends on its inputs: a running job, the preset texts and the
// clean export setting. It ends with the citation submenu, which is read from the last menu built.
TEST(HistoryRowMenuTest, EdgesOfTheMenu)
{
    // A running job offers its cancel, destructive, in place of the proxy submenu.
    HistoryRowMenu::Inputs running = inputs();
    running.proxyRunning = true;
    const QList<Item> whileRunning = HistoryRowMenu::build(running);
    const Item *cancel = find(whileRunning, QStringLiteral("Cancel Proxy"));
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->destructive);
    EXPECT_EQ(cancel->action, Action::CancelProxy);
    EXPECT_FALSE(find(whileRunning, QStringLiteral("Generate Proxy")));
    EXPECT_TRUE(find(HistoryRowMenu::build(inputs()), QStringLiteral("Generate Proxy")));

    // Presets: a text that is no format falls back to the slot's own; an audio format stays audio.
    HistoryRowMenu::Inputs presets = inputs();
    // Slot 0 holds no format and becomes "video low", slot 1 is kept as an audio format, and the
    // empty slot 2 becomes "video high".
    presets.presets = {QStringLiteral("nonsense"), QStringLiteral("audio standard"), QString()};
    const QList<Item> withPresets = HistoryRowMenu::build(presets);
    const Item *proxy = find(withPresets, QStringLiteral("Generate Proxy"));
    ASSERT_TRUE(proxy);
    // Children 0 to 2 are the preset slots, 3 is the divider, and 4 and 5 are audio items that do
    // not come from the presets. The indexes below rely on this order.
    EXPECT_EQ(titles(proxy->children),
              (QStringList{QStringLiteral("draft \u2014 video low"), QStringLiteral("standard \u2014 audio standard"), QStringLiteral("high \u2014 video high"), QStringLiteral("-"),
                           QStringLiteral("audio \u2014 FLAC (lossless)"), QStringLiteral("audio \u2014 MP3 320k")}));
    const Item &standard = proxy->children.at(1);
    EXPECT_EQ(standard.action, Action::GenerateProxy);
    EXPECT_EQ(standard.tier, QStringLiteral("standard"));
    EXPECT_EQ(standard.format, Format::AudioStandard);
    EXPECT_EQ(proxy->children.at(0).format, Format::VideoLow);
    // The audio items carry a tier as well: FLAC goes with "high" and MP3 with "standard".
    EXPECT_EQ(proxy->children.at(4).tier, QStringLiteral("high"));
    EXPECT_EQ(proxy->children.at(4).format, Format::AudioHigh);
    EXPECT_EQ(proxy->children.at(5).tier, QStringLiteral("standard"));
    EXPECT_EQ(proxy->children.at(5).format, Format::AudioStandard);

    // The clean copy only with its setting, last, after its own divider.
    HistoryRowMenu::Inputs clean = inputs();
    EXPECT_FALSE(find(HistoryRowMenu::build(clean), QStringLiteral("Export Clean Copy\u2026")));
    clean.showCleanExport = true;
    const QList<Item> withClean = HistoryRowMenu::build(clean);
    // Only the last three titles are compared, so items added further up do not disturb this
    // check.
    EXPECT_EQ(titles(withClean).mid(titles(withClean).size() - 3),
              (QStringList{QStringLiteral("Open Source URL"), QStringLiteral("-"), QStringLiteral("Export Clean Copy\u2026")}));
    EXPECT_EQ(withClean.constLast().action, Action::ExportCleanCopy);

    // The citation submenu names its styles; "On-screen" is the credit, "Full Record" the style "Full".
    const Item *citation = find(withClean, QStringLiteral("Copy Citation"));
    ASSERT_TRUE(citation);
    // The credit has an action of its own, so the filter below leaves it out of the styles.
    EXPECT_EQ(citation->children.at(0).action, Action::CopyAttribution);
    QStringList styles;
    for (const Item &item : citation->children) {
        if (item.action == Action::CopyCitation)
            styles.append(item.style);
    }
    EXPECT_EQ(styles, (QStringList{QStringLiteral("Plain"), QStringLiteral("MLA"), QStringLiteral("Chicago"), QStringLiteral("APA"), QStringLiteral("Full")}));
}

// Only the last extension counts and its case does not matter, so "a.b.flac" is offered tags and
// "flac.mp4" is not. A trailing dot is ignored, and a bare "mp3" counts as an extension.
TEST(HistoryRowMenuTest, MusicTagsForAudioNamesOnly)
{
    const std::pair<const char *, bool> names[] = {
        {"clip.MP3", true}, {"a.b.flac", true}, {"song.flac.", true}, {"mp3", true},
        {"x.Ogg", true},    {"clip.mp4", false}, {"", false},         {"flac.mp4", false},
    };
    for (const auto &[name, offered] : names) {
        EXPECT_EQ(HistoryRowRules::offersMusicTags(QString::fromUtf8(name)), offered) << name;
        const QStringList menu = titles(HistoryRowMenu::build(inputs(QString::fromUtf8(name))));
        const qsizetype at = menu.indexOf(QStringLiteral("Edit Music Tags..."));
        EXPECT_EQ(at >= 0, offered) << name;
        if (at >= 0) { // its own divider follows the proxy's
            // Starts two places before the item to take in both dividers: with the item at 7, it
            // compares places 5 to 8.
            EXPECT_EQ(menu.mid(at - 2, 4), (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("Edit Music Tags..."), QStringLiteral("-")})) << name;
        }
    }
}

TEST(HistoryRowMenuTest, BackgroundPriority)
{
    using HistoryRowRules::Background;
    // The flags stand in order of precedence, strongest first.
    struct Case
    {
        bool running, success, failed, checked;
        Background expected;
    };
    // The first five rows switch off the strongest remaining flag one at a time, so each shows
    // which background comes next. The last row shows that running needs no other flag.
    const Case cases[] = {
        {true, true, true, true, Background::Progress},   {false, true, true, true, Background::Success},
        {false, false, true, true, Background::Failed},   {false, false, false, true, Background::Checked},
        {false, false, false, false, Background::None},   {true, false, false, false, Background::Progress},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HistoryRowRules::background(c.running, c.success, c.failed, c.checked), c.expected)
            << c.running << c.success << c.failed << c.checked;
}
