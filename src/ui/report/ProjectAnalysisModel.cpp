#include "ProjectAnalysisModel.h"

#include "base/Defaults.h"
#include "records/CSVLogger.h"
#include "support/DemoProject.h"
#include "timeline/TimelineAnalysis.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

ProjectAnalysisModel::ProjectAnalysisModel(bool fromDemo, Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_fromDemo(fromDemo)
    , m_defaults(defaults)
    , m_readers(TimelineAnalysis::builtInReaders())
{
}

ProjectAnalysisModel::~ProjectAnalysisModel()
{
    if (m_stopCurrent)
        m_stopCurrent->store(true);
}

const QSet<QString> &ProjectAnalysisModel::audioFileExts()
{
    static const QSet<QString> extensions{
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aac"), QStringLiteral("flac"),
        QStringLiteral("ogg"), QStringLiteral("m4a"), QStringLiteral("aiff"), QStringLiteral("aif"),
        QStringLiteral("wma"), QStringLiteral("opus")};
    return extensions;
}

AnalysisContext ProjectAnalysisModel::makeContext(std::shared_ptr<std::atomic_bool> stop) const
{
    AnalysisContext context;
    context.fromDemo = m_fromDemo;
    if (m_fromDemo)
        context.demoRows = DemoProject::historyRows();
    context.logPath = CSVLogger::csvPath();
    context.audioFileExts = audioFileExts();
    context.readers = m_readers;
    context.services = IdentificationServices::live();
    context.stop = std::move(stop);
    return context;
}

void ProjectAnalysisModel::analyzeFile(const QString &path)
{
    if (m_stopCurrent)
        m_stopCurrent->store(true);
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stopCurrent = stop;
    setRunningFile(path);

    // The hand-over goes through the application object, which outlives every model; the pointer
    // finds out on the GUI thread whether this model still exists, and the flag whether a newer
    // run took over after this one finished.
    QPointer<ProjectAnalysisModel> self(this);
    QThreadPool::globalInstance()->start([self, stop, path, context = makeContext(stop)] {
        AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(path, context);
        if (stop->load())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, stop, outcome = std::move(outcome)]() mutable {
                if (!self || stop->load())
                    return;
                self->handOver(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

void ProjectAnalysisModel::handOver(AnalysisOutcome outcome)
{
    m_stopCurrent.reset();
    m_readError = outcome.readError;
    if (outcome.result) {
        m_result = std::move(*outcome.result);
        m_defaults.setReportsAnalyzed(m_defaults.reportsAnalyzed() + 1);
    }
    setRunningFile(QString());
    Q_EMIT resultChanged();
}

void ProjectAnalysisModel::setRunningFile(const QString &path)
{
    const bool was = isAnalyzing();
    m_runningFile = path;
    if (was != isAnalyzing())
        Q_EMIT analyzingChanged(isAnalyzing());
}
