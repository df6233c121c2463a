// The engine's and the media processor's progress lines, the engine's error text, and the flat
// listing of a playlist page.
#include "FuzzSupport.h"

#include "core/download/PlaylistProbe.h"
#include "core/download/ProgressParser.h"
#include "core/tools/DownloadErrorClassifier.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList output = lines(data, size);
    for (const QString &line : output) {
        ProgressParser::isDestinationLine(line);
        ProgressParser::isMergeLine(line);
        if (const std::optional<double> percent = ProgressParser::downloadPercent(line))
            ProgressParser::downloadProgress(1, *percent);
        // No value means the line gave no percentage, which is fine. A value of 99 passes and 99.5
        // would abort.
        if (const std::optional<double> percent = ProgressParser::encodePercent(line, 125.5)) {
            check(*percent <= 99, "an encode stays below 100 % until it ends");
            ProgressParser::encodeStatus(*percent);
        }
        // Zero as the second argument is tried on every line too. The result is dropped, so this
        // call only has to return without crashing.
        ProgressParser::encodePercent(line, 0);
    }
    classifyDownloadError(text(data, size));
    // An empty result is accepted for output that is no listing, but a list holding a single entry
    // stops the run.
    if (const auto entries = PlaylistProbe::parseOutput(output))
        check(entries->size() >= 2, "a listing offers at least two entries");
    return 0;
}
