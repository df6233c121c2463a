#pragma once

#include "core/history/ProxyQueueManager.h"

#include <QString>

#include <functional>

class Defaults;
class QMenu;

// The "generate proxy" items that the row menu and the bottom bar's actions menu share: the
// three tiers in the formats of the user's presets, then the two audio formats. The presets are
// read when the items are made. GUI thread.
namespace ProxyMenu {

using Generate = std::function<void(const QString &tier, ProxyQueueManager::Format format)>;

void addFormatItems(QMenu *menu, const Defaults &settings, const Generate &generate);

} // namespace ProxyMenu
