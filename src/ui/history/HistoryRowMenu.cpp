/*
 * Builds the row menu as a list of plain values in a fixed order, without creating a widget or
 * running an action. Small helpers fill in an item's kind and payload, and build() strings their
 * results together, choosing between a cancel entry and the proxy submenu and adding sections that
 * depend on the inputs. proxyItems() turns the three stored presets into entries and adds two
 * fixed audio ones.
 */
#include "ui/history/HistoryRowMenu.h"

#include "ui/history/HistoryRowRules.h"

using ProxyQueueManager::Format;

namespace HistoryRowMenu {

namespace {

Item action(const QString &title, const QString &symbol, Action what)
{
    Item item;
    item.kind = Item::Kind::Action;
    item.title = title;
    item.symbol = symbol;
    item.action = what;
    return item;
}

// The title is what the user reads and the style is what the action carries, so the two can
// differ: "Full Record" carries "Full".
Item citation(const QString &title, const QString &symbol, const QString &style)
{
    Item item = action(title, symbol, Action::CopyCitation);
    item.style = style;
    return item;
}

Item proxy(const QString &title, const QString &tier, Format format)
{
    Item item = action(title, QString(), Action::GenerateProxy);
    item.tier = tier;
    item.format = format;
    return item;
}

// The action field keeps its default, ShowInFolder, which means nothing for a submenu, so code
// that reads items must check the kind before the action.
Item submenu(const QString &title, const QString &symbol, QList<Item> children)
{
    Item item;
    item.kind = Item::Kind::Submenu;
    item.title = title;
    item.symbol = symbol;
    item.children = std::move(children);
    return item;
}

// A default-constructed item already has the kind Divider; giving Item another default kind would
// break every separator built here.
Item divider()
{
    return Item{};
}

} // namespace

QList<Item> proxyItems(const std::array<QString, 3> &presets)
{
    const Format fallbacks[] = {Format::VideoLow, Format::VideoDefault, Format::VideoHigh};
    const char *tiers[] = {"draft", "standard", "high"};
    QList<Item> items;
    for (int n = 0; n < 3; ++n) {
        // Slot n pairs presets[n] with fallbacks[n] and tiers[n], so the three must keep the same
        // order. The tier belongs to the slot, whatever format the preset names: if the first
        // preset is read as VideoHigh, the first item still has the tier "draft", with VideoHigh
        // as its format and in its title.
        const Format format = HistoryRowRules::presetFormat(presets.at(n), fallbacks[n]);
        const QString tier = QLatin1String(tiers[n]);
        items.append(proxy(tier + QStringLiteral(" \u2014 ") + ProxyQueueManager::formatText(format), tier, format));
    }
    items.append(divider());
    // The audio items ignore the presets. They reuse the tiers "high" and "standard", so a tier
    // alone does not identify an item; the format has to be read with it.
    items.append(proxy(QStringLiteral("audio \u2014 FLAC (lossless)"), QStringLiteral("high"), Format::AudioHigh));
    items.append(proxy(QStringLiteral("audio \u2014 MP3 320k"), QStringLiteral("standard"), Format::AudioStandard));
    return items;
}

QList<Item> build(const Inputs &inputs)
{
    QList<Item> menu;
    menu.append(action(QStringLiteral("Show in Folder"), QStringLiteral("folder"), Action::ShowInFolder));
    menu.append(submenu(QStringLiteral("Copy Citation"), QStringLiteral("format-text-blockquote"),
                        {action(QStringLiteral("On-screen"), QStringLiteral("insert-image"), Action::CopyAttribution),
                         divider(),
                         citation(QStringLiteral("Plain"), QStringLiteral("text-plain"), QStringLiteral("Plain")),
                         citation(QStringLiteral("MLA"), QStringLiteral("text-x-generic"), QStringLiteral("MLA")),
                         citation(QStringLiteral("Chicago"), QStringLiteral("text-x-generic"), QStringLiteral("Chicago")),
                         citation(QStringLiteral("APA"), QStringLiteral("text-x-generic"), QStringLiteral("APA")),
                         divider(),
                         citation(QStringLiteral("Full Record"), QStringLiteral("view-list-details"),
                                  QStringLiteral("Full"))}));
    menu.append(action(QStringLiteral("Copy File Path"), QStringLiteral("edit-copy"), Action::CopyFilePath));
    menu.append(action(QStringLiteral("Copy Source URL"), QStringLiteral("insert-link"), Action::CopySourceURL));
    menu.append(divider());
    // Cancelling and generating share one place in the menu, so a row with a running proxy is not
    // offered another one here.
    if (inputs.proxyRunning) {
        Item cancel = action(QStringLiteral("Cancel Proxy"), QStringLiteral("process-stop"), Action::CancelProxy);
        cancel.destructive = true;
        menu.append(cancel);
    } else {
        menu.append(submenu(QStringLiteral("Generate Proxy"), QStringLiteral("video-x-generic"),
                            proxyItems(inputs.presets)));
    }
    menu.append(divider());
    if (HistoryRowRules::offersMusicTags(inputs.filename)) {
        menu.append(divider());
        menu.append(action(QStringLiteral("Edit Music Tags..."), QStringLiteral("audio-x-generic"),
                           Action::EditMusicTags));
    }
    menu.append(divider());
    menu.append(action(QStringLiteral("Open Source URL"), QStringLiteral("internet-web-browser"),
                       Action::OpenSourceURL));
    if (inputs.showCleanExport) {
        menu.append(divider());
        menu.append(action(QStringLiteral("Export Clean Copy\u2026"), QStringLiteral("document-export"),
                           Action::ExportCleanCopy));
    }
    return menu;
}

} // namespace HistoryRowMenu
