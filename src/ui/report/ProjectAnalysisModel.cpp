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
    m_state.fromDemo = fromDemo;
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
        m_state.result = std::move(*outcome.result);
        m_defaults.setReportsAnalyzed(m_defaults.reportsAnalyzed() + 1);
    }
    setRunningFile(QString());
    Q_EMIT resultChanged();
}

SourceReport::ReportState ProjectAnalysisModel::reportState() const
{
    SourceReport::ReportState state = m_state;
    state.onboardingStep = static_cast<int>(m_defaults.onboardingStep());
    state.onboardingReportStep = static_cast<int>(m_defaults.onboardingReportStep());
    state.templates = SourceReport::savedTemplates();
    return state;
}

void ProjectAnalysisModel::setFormat(SourceReport::ReportFormat format)
{
    if (m_state.format == format)
        return;
    m_state.format = format;
    Q_EMIT choicesChanged();
}

void ProjectAnalysisModel::setCitationStyle(SourceReport::CitationStyle style)
{
    if (m_state.citationStyle == style)
        return;
    m_state.citationStyle = style;
    Q_EMIT choicesChanged();
}

void ProjectAnalysisModel::setConfidenceFilter(SourceReport::ConfidenceFilter filter)
{
    if (m_state.confidenceFilter == filter)
        return;
    m_state.confidenceFilter = filter;
    Q_EMIT choicesChanged();
}

void ProjectAnalysisModel::setRunningFile(const QString &path)
{
    const bool was = isAnalyzing();
    m_runningFile = path;
    if (was != isAnalyzing())
        Q_EMIT analyzingChanged(isAnalyzing());
}
