/*
 * Forwards each call to the media module through one table of function pointers, fetched by the
 * first call that needs it and shared by the later ones. Without a table, the functions that make
 * something return null and the others do nothing.
 */
#include "platform/MediaModule.h"

#include "core/base/ModuleLoader.h"

namespace {

const MediaModuleFunctions *functions()
{
    // A local static is initialised once even when several threads arrive together. A null result
    // is kept too, so a failed load is not tried again.
    static const MediaModuleFunctions *const loaded = ModuleLoader::functionsOf<MediaModuleFunctions>(
        QStringLiteral("corvantis_media"), CORVANTIS_MEDIA_BUILD_PATH, mediaModuleSymbol,
        "files do not play in the preview and sounds are silent");
    return loaded;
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
