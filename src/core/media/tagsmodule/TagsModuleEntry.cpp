// The tags module: the one place that links exiv2 and TagLib. The program loads it the first time
// a file's tags are read or written (core/media/TagsModule.h), so that a start that reads none
// never pays for the two libraries.

#include "core/media/TagsModule.h"
#include "core/media/tagsmodule/TagFiles.h"

namespace {

constexpr TagsModuleFunctions moduleFunctions{
    &TagFiles::readImageMetadata,
    &TagFiles::readAudioTags,
    &TagFiles::readProvenanceTag,
    &TagFiles::canWriteExif,
    &TagFiles::rewriteProvenanceTag,
};

} // namespace

extern "C" Q_DECL_EXPORT const TagsModuleFunctions *corvantis_tags_functions()
{
    return &moduleFunctions;
}
