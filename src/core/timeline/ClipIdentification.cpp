#include "ClipIdentification.h"

#include "PathText.h"

#include <array>

namespace TimelineAnalysis {

std::optional<Identification> identifyFiles(const TimelineParseResult &parsed, const LogIndex &log,
                                            const LogIndex &byBaseName, const AnalysisContext &context)
{
    Q_UNUSED(log);
    Q_UNUSED(byBaseName);
    Identification found;
    for (const TimelineFile &file : parsed.files) {
        if (context.stopped())
            return std::nullopt;
        if (parsed.clipUsages.value(file.id).isEmpty())
            continue;
        found.unidentified.append(file.name);
    }
    return found;
}

bool isAudioSource(const MatchedSource &source, const QSet<QString> &audioFileExts)
{
    if (audioFileExts.contains(PathText::extension(source.filename).toLower()))
        return true;
    static const std::array<QLatin1String, 3> musicSites{
        QLatin1String("soundcloud.com"), QLatin1String("bandcamp.com"), QLatin1String("spotify.com")};
    const QString address = source.sourceURL.toLower();
    for (const QLatin1String site : musicSites) {
        if (address.contains(site))
            return true;
    }
    return false;
}

} // namespace TimelineAnalysis
