/*
 * Forwards each tag call to its counterpart in the loaded module, through the function table that
 * functions() returns. A null table becomes nullopt for the two tag reads and the image metadata,
 * and false for the two bool calls, so a caller cannot tell a module that did not load from a file
 * without tags.
 */
#include "core/media/TagsModule.h"

#include "core/base/ModuleLoader.h"

namespace {

const TagsModuleFunctions *functions()
{
    // Set once, by the first call from whichever thread comes first. A null result is kept as
    // well, so a failed load is not tried again before the program ends.
    static const TagsModuleFunctions *const loaded = ModuleLoader::functionsOf<TagsModuleFunctions>(
        QStringLiteral("corvantis_tags"), CORVANTIS_TAGS_BUILD_PATH, tagsModuleSymbol,
        "the tags inside images and audio files are neither read nor written");
    return loaded;
}

} // namespace

namespace ImageMetadata {

std::optional<EXIFData> readMetadata(const QString &path)
{
    const TagsModuleFunctions *module = functions();
    return module ? module->readImageMetadata(path) : std::nullopt;
}

} // namespace ImageMetadata

namespace TagsModule {

std::optional<AudioTags> readAudioTags(const QString &path)
{
    const TagsModuleFunctions *module = functions();
    return module ? module->readAudioTags(path) : std::nullopt;
}

std::optional<QString> readProvenanceTag(const QString &path)
{
    const TagsModuleFunctions *module = functions();
    return module ? module->readProvenanceTag(path) : std::nullopt;
}

bool canWriteExif(const QString &path)
{
    const TagsModuleFunctions *module = functions();
    return module && module->canWriteExif(path);
}

bool rewriteProvenanceTag(const QString &path, const QString &value)
{
    const TagsModuleFunctions *module = functions();
    return module && module->rewriteProvenanceTag(path, value);
}

} // namespace TagsModule
