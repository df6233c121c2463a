#include "core/report/CSVReport.h"

#include "core/records/CSVLogger.h"
#include "core/report/ReportTimecode.h"

#include <QStringList>

namespace ProjectAnalysis {

namespace {

const QString header = QStringLiteral(
    "display_name,title,source_url,video_id,filename,download_date,label,timeline_appearances,"
    "first_appearance,original_title,original_year,original_type,identification_method");

// A text that came from outside the program: guarded, then quoted.
QString outside(const QString &value)
{
    return csvField(CSVLogger::formulaGuard(value));
}

QString row(const MatchedSource &source, bool stock, const FrameRate &rate)
{
    QStringList fields;
    fields.reserve(13);
    fields.append(outside(source.displayName));
    fields.append(outside(source.fullTitle));
    fields.append(outside(source.sourceURL));
    // Ids and dates come from outside too: an engine id can begin with "-", a log cell with "=".
    fields.append(stock ? QString() : outside(source.videoId));
    fields.append(outside(source.filename));
    fields.append(stock ? QString() : outside(source.downloadDate.left(16)));
    fields.append(stock ? QString() : outside(source.label));
    fields.append(QString::number(source.timelineAppearances.size()));
    fields.append(source.timelineAppearances.isEmpty()
                      ? QString()
                      : framesToTC(source.timelineAppearances.constFirst().first, rate));
    const OriginalSource *record = !stock && source.originalSource ? &*source.originalSource : nullptr;
    fields.append(record ? outside(record->title) : QString());
    fields.append(record ? outside(record->year.value_or(QString())) : QString());
    fields.append(record ? displayName(record->sourceType) : QString());
    fields.append(toString(source.identifiedBy));
    return fields.join(u',');
}

} // namespace

QString csvField(const QString &value)
{
    bool needsQuotes = false;
    for (const QChar c : value) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return value;
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString csvReport(const ReportState &state)
{
    const FrameRate rate = state.rate();
    QStringList lines{header};
    for (const MatchedSource &source : state.result.sources)
        lines.append(row(source, false, rate));
    for (const MatchedSource &source : state.result.audioSources)
        lines.append(row(source, false, rate));
    for (const MatchedSource &source : state.result.stockSources)
        lines.append(row(source, true, rate));
    return lines.join(u'\n');
}

} // namespace ProjectAnalysis
