// The original-source store's file as found in the library folder: the replay of its events
// (and the migration of the older whole-file format) on load.
#include "FuzzSupport.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Library library{settings()};
    writeFile(OriginalSourceStore::filePathIn(library.folder()), bytes(data, size));
    OriginalSourceStore store{library};
    const QHash<QString, OriginalSource> records = store.cache();
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        store.lookupFilename(it.key());
    return 0;
}
