/*
 * Maps a matched source onto the parts of a citation and leaves the wording to the shared citation
 * functions, to which it passes sourceReportRules() each time. formatCitation chooses between the
 * video entry, the original work, and the video with a footage note.
 */
#include "core/report/SourceCitation.h"

namespace ProjectAnalysis {

QString formatCitation(const MatchedSource &source, CitationStyle style)
{
    if (!source.originalSource)
        return formatOnlineVideoCitation(source, style);
    // Both are needed to cite the video: with an address but no display name the entry falls back
    // to the original work, and the address is still passed along.
    const bool online = !source.sourceURL.isEmpty() && !source.displayName.isEmpty();
    if (online)
        return formatOnlineVideoCitation(source, style) + u' ' + formatOriginalSourceNote(*source.originalSource, style);
    return formatOriginalSourceCitation(*source.originalSource, source.sourceURL, style);
}

QString creatorForCitation(const MatchedSource &source)
{
    // "Unknown" is put in before the name is cleaned, so an empty name still yields a creator.
    return citationCreator(source.displayName.isEmpty() ? QStringLiteral("Unknown") : source.displayName,
                           sourceReportRules());
}

QString formatOnlineVideoCitation(const MatchedSource &source, CitationStyle style)
{
    const CitationRules &rules = sourceReportRules();
    OnlineCitation citation;
    citation.creator = creatorForCitation(source);
    citation.title = source.fullTitle;
    citation.platform = platformName(source.sourceURL, &source);
    // The medium is derived from the platform, so the platform has to be set first.
    citation.medium = citationMedium(citation.platform, bool(source.originalSource), rules);
    citation.url = cleanURLForCitation(source.sourceURL);
    citation.date = parseDateComponents(source.downloadDate);
    return formatOnlineCitation(citation, style, rules);
}

QString formatOriginalSourceCitation(const OriginalSource &os, const QString &obtainedURL, CitationStyle style)
{
    return formatOriginalSourceEntry(os, obtainedURL, style, sourceReportRules());
}

QString formatOriginalSourceNote(const OriginalSource &os, CitationStyle)
{
    return formatFootageNote(os, sourceReportRules());
}

QString platformName(const QString &url, const MatchedSource *source)
{
    // Without a source the file name is empty, so the address alone has to decide.
    return citationPlatformName(url, source ? source->filename : QString(), sourceReportRules());
}

} // namespace ProjectAnalysis
