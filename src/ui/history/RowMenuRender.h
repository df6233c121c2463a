#pragma once

#include "ui/history/HistoryRowMenu.h"

#include <functional>

class QMenu;

// Renders the row menu's items into a QMenu: titles, theme icons, dividers and submenus; a
// destructive item is marked with the "destructive" property. Choosing an item hands it to
// `trigger`. GUI thread.
namespace RowMenuRender {

using Trigger = std::function<void(const HistoryRowMenu::Item &item)>;

void fill(QMenu *menu, const QList<HistoryRowMenu::Item> &items, const Trigger &trigger);

} // namespace RowMenuRender
