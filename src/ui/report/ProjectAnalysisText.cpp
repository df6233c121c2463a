/*
 * Turns analysis results, report choices and a moment into the wording and file names shown to the
 * user. Both file name functions join a fixed prefix, the cleaned project name, a time stamp and
 * an extension, so a change to fileNameProject() or fileStamp() reaches reports and overlays
 * alike. For reports, one switch supplies prefix, extension and dialog filter together, which
 * keeps the proposed name and the filter in step.
 */
#include "ui/report/ProjectAnalysisText.h"

namespace ProjectAnalysisText {

QString countsLine(const AnalysisResult &result)
{
    // Unidentified files do not count as a find: 7 files, all unidentified, still give the "no …
    // sources" line without their number.
    if (result.sources.isEmpty() && result.stockSources.isEmpty() && result.audioSources.isEmpty())
        return QStringLiteral("no Corvantis sources found in %1 files").arg(result.totalFiles);
    // Counts the plain sources only. With none of those but 2 audio sources in 5 files the line
    // reads "0 sources found out of 5 files, 2 audio".
    const qsizetype found = result.sources.size();
    QString line = QStringLiteral("%1 source%2 found out of %3 files")
                       .arg(found)
                       .arg(found == 1 ? QString() : QStringLiteral("s"))
                       .arg(result.totalFiles);
    if (!result.audioSources.isEmpty())
        line += QStringLiteral(", %1 audio").arg(result.audioSources.size());
    if (!result.stockSources.isEmpty())
        line += QStringLiteral(", %1 stock").arg(result.stockSources.size());
    if (!result.unidentifiedFiles.isEmpty())
        line += QStringLiteral(", %1 unidentified").arg(result.unidentifiedFiles.size());
    return line;
}

QString untaggedBandText(int untagged)
{
    // Only exactly 1 is singular; 0 gives "0 matched sources have".
    const bool one = untagged == 1;
    return QStringLiteral("%1 matched source%2 %3 no source URL or rights info — add via history if needed")
        .arg(untagged)
        .arg(one ? QString() : QStringLiteral("s"), one ? QStringLiteral("has") : QStringLiteral("have"));
}

QString fileStamp(const QDateTime &moment)
{
    // Built from the numbers so that neither the locale's digits nor its clock setting show.
    const QDate date = moment.date();
    const QTime time = moment.time();
    // Zero padding keeps the width fixed, so 9:05 becomes "0905" and stamps sort by time as text.
    // Seconds are left out: two names made within the same minute are equal.
    return QStringLiteral("%1-%2-%3-%4%5")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString fileNameProject(const QString &projectName)
{
    // A "/" would send the file into another folder; a control character makes a name that other
    // programs show badly or refuse. The save dialog reads its name field as a list of quoted names
    // and a name with "*" or "?" as a filter, so those become a single quote and "-".
    QString name = projectName;
    // Works on the copy, one character for one, so the length stays the same: Cut 1/2 "final"?
    // becomes Cut 1-2 'final'-. An empty name stays empty.
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('*') || c == QLatin1Char('?') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
        else if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
    }
    return name;
}

namespace {

// An empty prefix means that the format is not saved to a file.
struct ReportFile
{
    QString prefix;
    QString extension;
    QString filter;
};

// The style matters for citations only, where it becomes part of the prefix.
ReportFile reportFile(ProjectAnalysis::ReportFormat format, ProjectAnalysis::CitationStyle style)
{
    using ProjectAnalysis::ReportFormat;
    // Both spellings are listed so that files also match where the dialog compares case.
    const QString plain = QStringLiteral("plain text (*.txt *.TXT)");
    switch (format) {
    case ReportFormat::Detailed:
        return {QStringLiteral("CvxSourceReport"), QStringLiteral("txt"), plain};
    case ReportFormat::Compact:
        return {QStringLiteral("CvxSourceReport-compact"), QStringLiteral("txt"), plain};
    case ReportFormat::Csv:
        return {QStringLiteral("CvxSources"), QStringLiteral("csv"), QStringLiteral("comma-separated text (*.csv *.CSV)")};
    case ReportFormat::Html:
        return {QStringLiteral("CvxSourceReport"), QStringLiteral("html"), QStringLiteral("HTML (*.html *.HTML)")};
    case ReportFormat::Citations:
        return {QStringLiteral("CvxCitations-") + ProjectAnalysis::toString(style), QStringLiteral("txt"), plain};
    // Named instead of covered by a default, so a compiler can warn when a new format has no case
    // here.
    case ReportFormat::TimelineMap:
        break;
    }
    return {};
}

} // namespace

// Csv with the project "A/B" at 9:05 on 8 March 2024 gives "CvxSources-A-B-2024-03-08-0905.csv".
QString reportFileName(ProjectAnalysis::ReportFormat format, ProjectAnalysis::CitationStyle style,
                       const QString &projectName, const QDateTime &moment)
{
    const ReportFile file = reportFile(format, style);
    if (file.prefix.isEmpty())
        return {};
    return file.prefix + u'-' + fileNameProject(projectName) + u'-' + fileStamp(moment) + u'.' + file.extension;
}

QString reportNameFilter(ProjectAnalysis::ReportFormat format)
{
    // The filter does not depend on the style, so any style would do here.
    return reportFile(format, ProjectAnalysis::CitationStyle::Mla).filter;
}

// The kind decides the extension alone; unlike a report name, this one is never empty.
QString overlayFileName(OverlayKind kind, const QString &projectName, const QDateTime &moment)
{
    return QStringLiteral("Brontaq-") + fileNameProject(projectName) + u'-' + fileStamp(moment)
           + (kind == OverlayKind::Fcpxml ? QStringLiteral(".fcpxml") : QStringLiteral(".xml"));
}

} // namespace ProjectAnalysisText
