/*
 * Builds the proxy items from the three preset values and passes a chosen item's tier and format
 * to the callback, which the trigger holds by copy.
 */
#include "ui/history/ProxyMenu.h"

#include "core/base/Defaults.h"
#include "ui/history/HistoryRowMenu.h"
#include "ui/history/RowMenuRender.h"

void ProxyMenu::addFormatItems(QMenu *menu, const Defaults &defaults, const Generate &generate)
{
    const std::array<QString, 3> presets{defaults.proxyPreset(1), defaults.proxyPreset(2), defaults.proxyPreset(3)};
    RowMenuRender::fill(menu, HistoryRowMenu::proxyItems(presets),
                        [generate](const HistoryRowMenu::Item &item) { generate(item.tier, item.format); });
}
