// A download log as found in the library folder (written by any version, by a sync tool, or by
// hand): every reader of the whole log.
#include "FuzzSupport.h"

#include "core/base/Defaults.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Library library{Defaults::shared()};
    DownloadLog &log = library.log();
    writeFile(log.csvPath(), bytes(data, size));
    for (const LoggedRow &row : log.readEntries())
        check(row.fieldCount >= 7, "an entry has at least seven fields");
    log.existingTags();
    HistoryEntries::loadEntriesFrom(log.csvPath());
    return 0;
}
