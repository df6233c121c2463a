/*
 * Supplies the presenter with callbacks that return canned output and note their calls in one
 * shared log. The callbacks copy the result, the clock value and the log pointer when services()
 * is called, so `result` and `now` must be set before that. They keep working after the fake
 * itself is gone.
 */
#pragma once

#include "core/report/ReportText.h"
#include "ui/report/ProjectAnalysisPresenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSize>
#include <QMutex>
#include <QThread>

// Services for the report screen's model that record what they were asked and on which thread,
// with an analysis that hands back a prepared result instead of reading the file.
struct FakeReportServices
{
    struct Log
    {
        // Held by the callbacks for each write, since analysis and report building may run off the
        // GUI thread.
        QMutex mutex;
        QStringList analysed;
        int reportBuilds = 0;
        int buildsOnGuiThread = 0;
        QList<QList<MatchedSource>> exportedSources;
        QList<qint64> exportedFps;
        QList<QSize> exportedSizes;
    };

    std::shared_ptr<Log> log = std::make_shared<Log>();
    AnalysisResult result;
    QDateTime now = QDateTime(QDate(2024, 3, 8), QTime(14, 22));

    ProjectAnalysisPresenter::Services services() const
    {
        ProjectAnalysisPresenter::Services s;
        // The captured result is const inside the lambda, so each call changes a copy. A path
        // ending in "/cut.xml" gives the timeline name "cut.xml", and the file need not exist.
        s.analyzeFile = [log = log, result = result](const QString &path, const AnalysisContext &) {
            {
                QMutexLocker lock(&log->mutex);
                log->analysed << path;
            }
            AnalysisResult made = result;
            made.timelineName = QFileInfo(path).fileName();
            made.hasAnalyzed = true;
            return AnalysisOutcome{made, {}};
        };
        s.reportText = [log = log](const ProjectAnalysis::ReportState &state, const ProjectAnalysis::ReportEnv &env) {
            {
                // The inner block frees the lock before the report text is built.
                QMutexLocker lock(&log->mutex);
                ++log->reportBuilds;
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    ++log->buildsOnGuiThread;
            }
            return ProjectAnalysis::reportText(state, env);
        };
        // Both exporters go through here, so the three lists grow together and one index describes
        // one export.
        auto record = [log = log](const QList<MatchedSource> &sources, qint64 fps, QSize size) {
            QMutexLocker lock(&log->mutex);
            log->exportedSources << sources;
            log->exportedFps << fps;
            log->exportedSizes << size;
        };
        s.fcpxml = [record](const Defaults &, const QList<MatchedSource> &sources, const QList<MatchedSource> &stock, qint64 fps,
                            const QString &project) {
            // This format is given no frame size, so an invalid QSize keeps the lists in step. Two
            // sources and one stock source are logged as one list of three.
            record(sources + stock, fps, QSize());
            return QStringLiteral("<fcpxml project=\"%1\" count=\"%2\"/>").arg(project).arg(sources.size() + stock.size());
        };
        s.premiere = [record](const Defaults &, const QList<MatchedSource> &sources, const QList<MatchedSource> &stock, qint64 fps,
                              const QString &project, int width, int height) {
            record(sources + stock, fps, QSize(width, height));
            return QStringLiteral("<xmeml project=\"%1\" count=\"%2\"/>").arg(project).arg(sources.size() + stock.size());
        };
        s.env.clock = [now = now] { return now; };
        s.copiedMs = 2000;
        return s;
    }
};

// A source as the analysis makes it.
inline MatchedSource matchedSource(const QString &filename, const QString &videoId = {}, const QString &url = {},
                                   IdentificationMethod by = IdentificationMethod::Filename)
{
    MatchedSource source;
    source.displayName = QStringLiteral("creator of ") + filename;
    source.fullTitle = QStringLiteral("title of ") + filename;
    source.filename = filename;
    source.videoId = videoId;
    source.sourceURL = url;
    source.identifiedBy = by;
    // One appearance, from frame 0 to 48.
    source.timelineAppearances = {FrameRange{0, 48}};
    return source;
}
