#include "platform/MediaModule.h"

#include "platform/ModuleLoader.h"

#include <QLoggingCategory>

#include <atomic>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcMedia, "corvantis.media")

std::once_flag g_once;
std::atomic<const MediaModuleFunctions *> g_functions = nullptr;

const MediaModuleFunctions *functions()
{
    std::call_once(g_once, [] {
#ifdef CORVANTIS_MEDIA_BUILD_PATH
        const char *buildPath = CORVANTIS_MEDIA_BUILD_PATH;
#else
        const char *buildPath = nullptr;
#endif
        const auto entry = reinterpret_cast<MediaModuleEntry>(
            ModuleLoader::resolve(QStringLiteral("corvantis_media"), buildPath, mediaModuleSymbol));
        if (entry)
            g_functions.store(entry());
        else
            qCWarning(lcMedia) << "no media module could be loaded; files do not play in the preview and sounds are silent";
    });
    return g_functions.load();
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

bool loaded()
{
    return g_functions.load() != nullptr;
}

} // namespace MediaModule
