/*
 * Resolves a source to one line of text by trying the richest credit first and falling back step
 * by step, so each stage runs only when the one before it gave nothing usable.
 */
#include "core/report/MatchedSourceCredit.h"

#include "core/base/PlatformDetector.h"

namespace AttributionFormatter {

QString format(const Defaults &settings, const MatchedSource &source)
{
    if (source.originalSource) {
        const QString credit = format(settings, *source.originalSource);
        if (!credit.isEmpty())
            return credit;
    }

    QString platform = PlatformDetector::brandNameFromURL(source.sourceURL).value_or(QString());
    // Covers both an address with no known brand and a brand name that is itself empty, since
    // value_or has made them alike.
    if (platform.isEmpty())
        platform = fallbackPlatform(source.sourceURL);
    if (source.displayName.isEmpty())
        return platform;

    // Only these five: any other token of the user's social template stays visible as typed.
    const Tokens social = {
        {QStringLiteral("platform"), platform},
        {QStringLiteral("handle"), source.displayName},
        {QStringLiteral("display"), source.displayName},
        {QStringLiteral("title"), source.fullTitle},
        {QStringLiteral("year"), QString()},
    };
    // The year is passed as an empty string, so its token vanishes from the line instead of
    // staying as typed.
    return apply(formatString(settings, FormatType::social), social);
}

} // namespace AttributionFormatter
