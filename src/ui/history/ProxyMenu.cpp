#include "ProxyMenu.h"

#include "HistoryRowRules.h"
#include "base/Defaults.h"

#include <QMenu>

#include <tuple>

using ProxyQueueManager::Format;

void ProxyMenu::addFormatItems(QMenu *menu, const Generate &generate)
{
    const auto item = [&generate](const QString &tier, Format format) {
        return [generate, tier, format] { generate(tier, format); };
    };
    const Defaults &defaults = Defaults::shared();
    const std::tuple<const char *, const char *, Format> presets[] = {{"draft — ", "draft", Format::VideoLow},
                                                                      {"standard — ", "standard", Format::VideoDefault},
                                                                      {"high — ", "high", Format::VideoHigh}};
    for (int n = 0; n < 3; ++n) {
        const auto &[text, tier, fallback] = presets[n];
        const Format format = HistoryRowRules::presetFormat(defaults.proxyPreset(n + 1), fallback);
        menu->addAction(QString::fromUtf8(text) + ProxyQueueManager::formatText(format), menu,
                        item(QLatin1String(tier), format));
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("audio — FLAC (lossless)"), menu, item(QStringLiteral("high"), Format::AudioHigh));
    menu->addAction(QStringLiteral("audio — MP3 320k"), menu, item(QStringLiteral("standard"), Format::AudioStandard));
}
