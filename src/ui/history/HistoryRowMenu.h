#pragma once

#include "core/history/ProxyQueueManager.h"

#include <QList>
#include <QString>

#include <array>

// The film icon's menu of a history row, as data: a pure function of the entry's file name, the
// list's proxy state for it and the settings gives the items, top to bottom, which the row list
// then renders into a QMenu. The items carry what they do, so the menu is tested without showing
// one. GUI thread or any; no state.
namespace HistoryRowMenu {

enum class Action {
    ShowInFolder,    // reveal the row file, else search this computer for it
    CopyAttribution, // the on-screen credit
    CopyCitation,    // `style` names the style
    CopyFilePath,
    CopySourceURL,
    CancelProxy,
    GenerateProxy, // `tier` and `format`
    EditMusicTags,
    OpenSourceURL,
    ExportCleanCopy,
};

struct Item
{
    enum class Kind { Action, Submenu, Divider };

    Kind kind = Kind::Divider;
    QString title;
    QString symbol; // an icon theme name; empty for none
    Action action = Action::ShowInFolder;
    QString style;
    QString tier;
    ProxyQueueManager::Format format = ProxyQueueManager::Format::VideoLow;
    bool destructive = false;
    QList<Item> children; // a submenu's items
};

struct Inputs
{
    QString filename;
    bool proxyRunning = false;            // a proxy child of the entry is registered
    std::array<QString, 3> presets;       // proxyPreset1 to proxyPreset3 as stored
    bool showCleanExport = false;         // showCleanExportInMenu
};

// The menu, top to bottom.
QList<Item> build(const Inputs &inputs);
// "Generate Proxy"'s items: the three tiers in the presets' formats (a stored text that is no
// format gives the slot's own), a divider, then the two audio formats. The bottom bar shares them.
QList<Item> proxyItems(const std::array<QString, 3> &presets);
} // namespace HistoryRowMenu
