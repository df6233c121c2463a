// An exported timeline dropped on the source report: the Premiere-style XML reader, which also
// receives every file that no other timeline reader claims.
#include "FuzzSupport.h"

#include "core/base/PercentDecoding.h"
#include "core/timeline/XMLTimelineParser.h"

#include <QDir>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = QDir::homePath() + QStringLiteral("/timeline.xml");
    writeFile(path, bytes(data, size));
    XMLTimelineParser parser(path);
    const TimelineParseResult result = parser.parse();
    check(result.fps > 0, "the frame rate is positive");
    for (const TimelineFile &file : result.files)
        check(!file.id.isEmpty() && !file.name.isEmpty(), "a file has its id and name");
    for (const QList<FrameRange> &ranges : result.clipUsages)
        for (const FrameRange &range : ranges)
            check(range.first >= 0 && range.second >= 0, "a usage has its start and end");
    if (const auto &error = parser.readError())
        check(!error->message.isEmpty(), "a read error says what went wrong");
    PercentDecoding::decodedOrAsWritten(text(data, size));
    return 0;
}
