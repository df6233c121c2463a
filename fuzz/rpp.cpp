// A REAPER project dropped on the source report.
#include "FuzzSupport.h"

#include "core/timeline/RPPProjectReader.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const RPPProjectReader::Read read = RPPProjectReader::read(text(data, size));
    check(read.parsed.fps > 0, "the frame rate is positive");
    for (const TimelineFile &file : read.parsed.files)
        check(!file.id.isEmpty(), "a file has its key");
    // Each key holds a list of ranges, and an empty list passes. The comparison is strict, so a
    // usage from frame 10 to frame 10 fails just as one from 10 to 9 does.
    for (auto it = read.parsed.clipUsages.cbegin(); it != read.parsed.clipUsages.cend(); ++it) {
        for (const FrameRange &range : it.value())
            check(range.first < range.second, "a usage ends after it starts");
    }
    return 0;
}
