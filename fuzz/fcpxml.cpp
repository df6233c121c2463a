// An FCPXML timeline dropped on the source report, or the Info.fcpxml of a bundle.
#include "FuzzSupport.h"

#include "core/timeline/FCPXMLTimelineParser.h"

#include <QDir>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // homePath() follows HOME, which isolate() pointed at the temporary folder. Every input
    // overwrites this one file.
    const QString path = QDir::homePath() + QStringLiteral("/timeline.fcpxml");
    writeFile(path, bytes(data, size));
    FCPXMLTimelineParser parser(path);
    const TimelineParseResult result = parser.parse();
    // Checked whatever the parse made of the input, so the rate must be positive even for bytes
    // that are not XML.
    check(result.fps > 0, "the frame rate is positive");
    for (const TimelineFile &file : result.files)
        check(!file.id.isEmpty() && !file.name.isEmpty(), "a file has its id and name");
    // The comparison is strict: a range from 10 to 10 stops the run just as one from 10 to 9 does.
    for (const QList<FrameRange> &ranges : result.clipUsages)
        for (const FrameRange &range : ranges)
            check(range.second > range.first, "a usage ends after it starts");
    if (const auto &error = parser.readError())
        check(!error->message.isEmpty(), "a read error says what went wrong");
    // The first 64 bytes of the same input double as a time text. A character cut at the end
    // decodes to a replacement character.
    const QString time = text(data, std::min<std::size_t>(size, 64));
    FCPXMLTimelineParser::parseFCPXMLTime(time, FrameRate{30000, 1001, true});
    if (const auto rate = FCPXMLTimelineParser::rateFromFrameDuration(time))
        check(rate->timebase() >= 1, "a frame duration gives a positive rate");
    if (const auto rate = FCPXMLTimelineParser::rateFromAssetDuration(time))
        check(rate->timebase() >= 1 && rate->timebase() <= 120, "an asset duration gives a usual rate");
    return 0;
}
