// A download log as found in the library folder (written by any version, by a sync tool, or by
// hand): every reader of the whole log.
#include "FuzzSupport.h"

#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    writeFile(CSVLogger::csvPath(), bytes(data, size));
    for (const QStringList &row : CSVLogger::readEntries())
        check(row.size() >= 7, "an entry has at least seven fields");
    CSVLogger::existingTags();
    HistoryEntries::loadEntries();
    return 0;
}
