#include "platform/MediaModule.h"

#include "platform/ModuleLoader.h"

#include <QLoggingCategory>

#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcMedia, "corvantis.media")

std::once_flag g_once;
const MediaModuleFunctions *g_functions = nullptr; // set once, under g_once

const MediaModuleFunctions *functions()
{
    std::call_once(g_once, [] {
        const auto entry = reinterpret_cast<MediaModuleEntry>(
            ModuleLoader::resolve(QStringLiteral("corvantis_media"), CORVANTIS_MEDIA_BUILD_PATH, mediaModuleSymbol));
        if (entry)
            g_functions = entry();
        else
            qCWarning(lcMedia) << "no media module could be loaded; files do not play in the preview and sounds are silent";
    });
    return g_functions;
}

} // namespace

namespace MediaModule {

MediaPlayer *createPlayer(const QString &path, QObject *parent)
{
    const MediaModuleFunctions *module = functions();
    return module ? module->createPlayer(path, parent) : nullptr;
}

QWidget *createVideoView(QWidget *parent)
{
    const MediaModuleFunctions *module = functions();
    return module ? module->createVideoView(parent) : nullptr;
}

QObject *createSound(const QUrl &source, QObject *parent)
{
    const MediaModuleFunctions *module = functions();
    return module ? module->createSound(source, parent) : nullptr;
}

void playSound(QObject *sound)
{
    const MediaModuleFunctions *module = functions();
    if (module && sound)
        module->playSound(sound);
}

void warmUp()
{
    if (const MediaModuleFunctions *module = functions())
        module->warmUp();
}

} // namespace MediaModule
