/*
 * Picks sources out of a report state and trims names and titles for the reports. One test,
 * whether a source was rescued or matched visually, decides both whether the filter row is offered
 * and what "exact" keeps. The lists handed back are copies, and the state stays unchanged.
 */
#include "core/report/ReportSources.h"

#include "core/report/ReportTimecode.h"

namespace ProjectAnalysis {

namespace {

bool isRescuedOrVisual(const MatchedSource &source)
{
    return source.identifiedBy == IdentificationMethod::Rescued
        || source.identifiedBy == IdentificationMethod::VisualMatch;
}

} // namespace

bool hasRescuedOrVisual(const ReportState &state)
{
    for (const MatchedSource &source : state.result.sources) {
        if (isRescuedOrVisual(source))
            return true;
    }
    return !state.result.unidentifiedFiles.isEmpty();
}

QList<MatchedSource> untaggedSources(const ReportState &state)
{
    QList<MatchedSource> untagged;
    // Pointers let one loop walk both lists without copying them; a source present in both is
    // returned twice.
    for (const auto *list : {&state.result.sources, &state.result.audioSources}) {
        for (const MatchedSource &source : *list) {
            if (!source.originalSource && source.sourceURL.isEmpty())
                untagged.append(source);
        }
    }
    return untagged;
}

QList<MatchedSource> filteredSources(const ReportState &state)
{
    const QList<MatchedSource> &sources = state.result.sources;
    QList<MatchedSource> kept;
    switch (state.confidenceFilter) {
    case ConfidenceFilter::All:
        return sources;
    // Unidentified files have a list of their own in the result, so no main source can stand for
    // them.
    case ConfidenceFilter::Unidentified:
        return {};
    case ConfidenceFilter::Exact:
        // Exact is defined by exclusion: a source with any method other than those two is kept.
        for (const MatchedSource &source : sources) {
            if (!isRescuedOrVisual(source))
                kept.append(source);
        }
        break;
    case ConfidenceFilter::Rescued:
    case ConfidenceFilter::VisualMatch: {
        const auto wanted = state.confidenceFilter == ConfidenceFilter::Rescued
            ? IdentificationMethod::Rescued
            : IdentificationMethod::VisualMatch;
        for (const MatchedSource &source : sources) {
            if (source.identifiedBy == wanted)
                kept.append(source);
        }
        break;
    }
    }
    return kept;
}

bool isPlaceholderName(const QString &displayName)
{
    return displayName.isEmpty() || displayName == u"adopted" || displayName == u"Unknown"
        || displayName == u"unknown";
}

QString titleWithoutMediaExtension(const QString &title)
{
    const qsizetype componentStart = title.lastIndexOf(u'/') + 1;
    const qsizetype dot = title.lastIndexOf(u'.');
    // True without a dot (-1), with the last dot in an earlier path component, and for a name that
    // begins with it: ".mp4" gives 0 <= 0 and stays whole, while "clip.mp4" gives 4 and goes on.
    if (dot <= componentStart)
        return title;
    // Only the last extension is tested and cut: "a.mov.mp4" becomes "a.mov".
    if (mediaCategory(title.mid(dot + 1)) == FileCategory::Other)
        return title;
    return title.left(dot);
}

} // namespace ProjectAnalysis
