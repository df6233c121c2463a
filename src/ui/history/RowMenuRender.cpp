/*
 * Walks a tree of item descriptions and builds the matching menu, calling itself for submenus with
 * the same trigger.
 */
#include "ui/history/RowMenuRender.h"

#include <QIcon>
#include <QMenu>

namespace RowMenuRender {

void fill(QMenu *menu, const QList<HistoryRowMenu::Item> &items, const Trigger &trigger)
{
    using Kind = HistoryRowMenu::Item::Kind;
    for (const HistoryRowMenu::Item &item : items) {
        const QIcon icon = item.symbol.isEmpty() ? QIcon() : QIcon::fromTheme(item.symbol);
        switch (item.kind) {
        case Kind::Divider:
            menu->addSeparator();
            break;
        case Kind::Submenu:
            fill(menu->addMenu(icon, item.title), item.children, trigger);
            break;
        case Kind::Action: {
            // The lambda holds copies of the trigger and the item, because an action can fire long
            // after this call and its references have ended.
            QAction *action = menu->addAction(icon, item.title, menu, [trigger, item] { trigger(item); });
            if (item.destructive)
                action->setProperty("destructive", true);
            break;
        }
        }
    }
}

} // namespace RowMenuRender
