#include "ProjectAnalysisText.h"

#include <QStringList>

namespace ProjectAnalysisText {

namespace {

void addSources(QStringList &lines, const QString &heading, const QList<MatchedSource> &sources)
{
    if (sources.isEmpty())
        return;
    lines << QString() << QStringLiteral("%1 (%2)").arg(heading).arg(sources.size());
    for (const MatchedSource &source : sources) {
        lines << QStringLiteral("  %1 — %2 (%3, %4)")
                     .arg(source.displayName, source.fullTitle, source.filename, toString(source.identifiedBy));
    }
}

} // namespace

QString summary(const AnalysisResult &result)
{
    if (!result.hasAnalyzed)
        return {};
    QStringList lines;
    lines << QStringLiteral("project: %1").arg(result.projectName)
          << QStringLiteral("timeline: %1").arg(result.timelineName)
          << QStringLiteral("%1 fps · %2 files · matched in %3 ms")
                 .arg(result.fps)
                 .arg(result.totalFiles)
                 .arg(result.parseTimeMs);
    addSources(lines, QStringLiteral("sources"), result.sources);
    addSources(lines, QStringLiteral("audio"), result.audioSources);
    addSources(lines, QStringLiteral("stock"), result.stockSources);
    if (!result.unidentifiedFiles.isEmpty()) {
        lines << QString() << QStringLiteral("unidentified files (%1)").arg(result.unidentifiedFiles.size());
        for (const QString &name : result.unidentifiedFiles)
            lines << QStringLiteral("  ") + name;
    }
    if (!result.disconnectedVolumes.isEmpty()) {
        lines << QString()
              << QStringLiteral("files on unavailable volumes: ") + result.disconnectedVolumes.join(QStringLiteral(", "));
    }
    if (result.sources.isEmpty() && result.audioSources.isEmpty() && result.stockSources.isEmpty()
        && result.unidentifiedFiles.isEmpty())
        lines << QString() << QStringLiteral("no clips found in this timeline");
    return lines.join(u'\n');
}

} // namespace ProjectAnalysisText
