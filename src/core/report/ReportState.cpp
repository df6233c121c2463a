/*
 * Fills the credit templates of a report state, applies them to a source's record, and bounds the
 * frame rate that reports divide by.
 */
#include "core/report/ReportState.h"

#include "core/attribution/AttributionFormatter.h"

namespace ProjectAnalysis {

AttributionTemplates standardTemplates()
{
    AttributionTemplates templates;
    for (const auto type : AttributionFormatter::allFormatTypes)
        templates.insert(type, AttributionFormatter::standardTemplate(type));
    return templates;
}

AttributionTemplates savedTemplates(const Defaults &settings)
{
    AttributionTemplates templates;
    for (const auto type : AttributionFormatter::allFormatTypes)
        templates.insert(type, AttributionFormatter::formatString(settings, type));
    return templates;
}

qint64 usableFrameRate(qint64 fps)
{
    // Both limits themselves pass unchanged: 1 stays 1 and maxFps stays maxFps, while 0 and maxFps
    // + 1 become 24.
    return fps < 1 || fps > TimelineParseResult::maxFps ? 24 : fps;
}

QString ReportState::attribution(const OriginalSource &record) const
{
    const auto type = AttributionFormatter::formatType(record.sourceType);
    // Asks whether the type has an entry, not whether its text is empty, so an empty template
    // stays empty and only a type absent from the map takes the built-in one.
    const QString format = templates.contains(type) ? templates.value(type)
                                                    : AttributionFormatter::standardTemplate(type);
    return AttributionFormatter::apply(format, AttributionFormatter::tokens(record));
}

} // namespace ProjectAnalysis
