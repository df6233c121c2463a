/*
 * Analyses a timeline on a pool thread, keeps the result beside the user's report choices, and
 * turns both into report text in a further pool task. A run begins in startAnalysis and comes back
 * through handOver on the GUI thread, which calls rebuildReport; the setters for format, citation
 * style, confidence filter and project name call it too. Late work is dropped by two guards: a
 * stop flag for each run and a build number for each text. Workers get copies of the state, so the
 * members need no lock.
 */
#include "ProjectAnalysisModel.h"

#include "HTMLDemoPictures.h"
#include "ProjectAnalysisText.h"
#include "base/Defaults.h"
#include "records/CSVLogger.h"
#include "records/Library.h"
#include "report/FCPXMLGenerator.h"
#include "report/LinkVerifyRun.h"
#include "report/MakerPage.h"
#include "report/PremiereXMLGenerator.h"
#include "report/ReportSources.h"
#include "report/ReportText.h"
#include "support/DemoProject.h"
#include "support/DropDecision.h"
#include "timeline/TimelineAnalysis.h"
#include "widgets/FileDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// One environment for the process, made on first use. It is returned by reference so that
// setStandardEnvironment can replace it; Services::live() takes a copy, so a replacement reaches
// only services made afterwards.
SourceReport::ReportEnv &standardEnvironment()
{
    static SourceReport::ReportEnv env = [] {
        SourceReport::ReportEnv made;
        made.makerAddress = SourceReport::makerPage().toString();
        made.demoPicture = &HTMLDemoPictures::jpeg;
        return made;
    }();
    return env;
}

} // namespace

void ProjectAnalysisModel::setStandardEnvironment(SourceReport::ReportEnv env)
{
    standardEnvironment() = std::move(env);
}

ProjectAnalysisModel::Services ProjectAnalysisModel::Services::live()
{
    Services services;
    services.analyzeFile = &TimelineAnalysis::analyzeFile;
    services.fcpxml = &FCPXMLGenerator::generate;
    services.premiere = &PremiereXMLGenerator::generate;
    services.reportText = &SourceReport::reportText;
    services.env = standardEnvironment();
    return services;
}

// Starts no analysis: the initial file waits for appeared().
ProjectAnalysisModel::ProjectAnalysisModel(const QString &initialFile, bool fromDemo, Defaults &defaults,
                                           Services services, QObject *parent)
    : QObject(parent)
    , m_initialFile(initialFile)
    , m_fromDemo(fromDemo)
    , m_defaults(defaults)
    , m_services(std::move(services))
    , m_readers(TimelineAnalysis::builtInReaders())
{
    m_state.fromDemo = fromDemo;
    followTourKeys();
}

ProjectAnalysisModel::~ProjectAnalysisModel()
{
    // The worker shares ownership of the flag, so it can still read it after the model is gone,
    // and it then drops its outcome.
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

const QSet<QString> &ProjectAnalysisModel::audioplatforms()
{
    static const QSet<QString> platforms{QStringLiteral("soundcloud"), QStringLiteral("bandcamp"),
                                         QStringLiteral("spotify")};
    return platforms;
}

bool ProjectAnalysisModel::isReportTimeline(const QString &path)
{
    // The main window's timeline test lacks "txt": a text file dropped there is not a session
    // text, but here it is what a Pro Tools export is.
    static const QSet<QString> timelines{QStringLiteral("xml"), QStringLiteral("fcpxml"), QStringLiteral("fcpxmld"),
                                         QStringLiteral("txt"), QStringLiteral("rpp")};
    // An fcpxmld is a folder, so its path may end in a slash, after which QFileInfo finds no
    // suffix: /cut.fcpxmld/ becomes /cut.fcpxmld. The size test keeps a bare slash from becoming
    // empty.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return timelines.contains(QFileInfo(trimmed).suffix().toLower());
}

// Collects what a worker needs while still on the caller's thread: startAnalysis evaluates this as
// it builds the job, before the job is queued.
AnalysisContext ProjectAnalysisModel::makeContext(std::shared_ptr<std::atomic_bool> stop, bool demo) const
{
    AnalysisContext context;
    context.fromDemo = demo;
    if (demo)
        context.demoRows = DemoProject::historyRows();
    context.logPath = CSVLogger::csvPath();
    // The history's entries are the log as read already: a large log is not read again per run.
    if (const Library &library = Library::current(); !demo && library.entriesReady())
        context.libraryEntries = library.entries();
    context.audioFileExts = audioFileExts();
    context.readers = m_readers;
    context.services = IdentificationServices::live();
    // Each step goes to the GUI thread on its own; a step of a run that was stopped meanwhile is
    // dropped there.
    QPointer<ProjectAnalysisModel> self(const_cast<ProjectAnalysisModel *>(this));
    context.progress = [self, stop](qsizetype done, qsizetype total) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, stop, done, total] {
                if (self && !stop->load())
                    self->setProgress(done, total);
            },
            Qt::QueuedConnection);
    };
    // Moved only now, because the progress callback above had to take its own copy of the pointer
    // first.
    context.stop = std::move(stop);
    return context;
}

void ProjectAnalysisModel::analyzeFile(const QString &path)
{
    startAnalysis(path, false);
}

// Replaces a run that is still going. The earlier result stays in m_state until handOver brings a
// new one, so a file that cannot be read does not cost the user the last report.
void ProjectAnalysisModel::startAnalysis(const QString &path, bool demo)
{
    if (m_stopCurrent)
        m_stopCurrent->store(true);
    // Each run gets a new flag. Setting the old one back to false would revive the previous
    // worker, which still holds it.
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stopCurrent = stop;
    m_readError.clear();
    setProgress(0, 0);
    setRunningFile(path);

    // The hand-over goes through the application object, which outlives every model; the pointer
    // finds out on the GUI thread whether this model still exists, and the flag whether a newer
    // run took over after this one finished.
    QPointer<ProjectAnalysisModel> self(this);
    QThreadPool::globalInstance()->start(
        [self, stop, path, demo, analyze = m_services.analyzeFile, context = makeContext(stop, demo)] {
            AnalysisOutcome outcome = analyze(path, context);
            // Spares a pointless hand-over. The flag can still be set while the hand-over waits in
            // the queue, so the test on the GUI thread is the one that decides.
            if (stop->load())
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, stop, demo, outcome = std::move(outcome)]() mutable {
                    if (!self || stop->load())
                        return;
                    self->handOver(std::move(outcome), demo);
                },
                Qt::QueuedConnection);
        });
}

// Drops the run but leaves the last result and report text alone. Once handOver has run there is
// no flag left, and the call does nothing.
void ProjectAnalysisModel::cancelAnalysis()
{
    if (!m_stopCurrent)
        return;
    m_stopCurrent->store(true);
    m_stopCurrent.reset();
    setProgress(0, 0);
    setRunningFile(QString());
}

void ProjectAnalysisModel::setProgress(qsizetype done, qsizetype total)
{
    if (m_progressDone == done && m_progressTotal == total)
        return;
    m_progressDone = done;
    m_progressTotal = total;
    Q_EMIT progressChanged();
}

// Takes over a finished run. An outcome without a result leaves the earlier result and its demo
// mark in place, and only the read error changes; resultChanged goes out in both cases.
void ProjectAnalysisModel::handOver(AnalysisOutcome outcome, bool demo)
{
    m_stopCurrent.reset();
    m_readError = outcome.readError;
    if (outcome.result) {
        m_state.result = std::move(*outcome.result);
        // The demo's rows and addresses stand only behind the demo's own timeline.
        m_state.fromDemo = demo;
        // Frames longer than a second give a rate of 0, and every timecode divides by the rate:
        // such a timeline counts at 24, the rate of a timeline that names none.
        m_state.result.fps = SourceReport::usableFrameRate(m_state.result.fps);
        // Counts only runs that gave a result.
        m_defaults.setReportsAnalyzed(m_defaults.reportsAnalyzed() + 1);
    }
    setProgress(0, 0);
    // Cleared before resultChanged, so a slot on that signal already finds the run over.
    setRunningFile(QString());
    Q_EMIT resultChanged();
    rebuildReport();
}

// A snapshot for a worker. The onboarding steps and saved templates are kept outside m_state, so
// they are read afresh for each text.
SourceReport::ReportState ProjectAnalysisModel::reportState() const
{
    SourceReport::ReportState state = m_state;
    state.onboardingStep = static_cast<int>(m_defaults.onboardingStep());
    state.onboardingReportStep = static_cast<int>(m_defaults.onboardingReportStep());
    state.templates = SourceReport::savedTemplates();
    return state;
}

// An unchanged value returns early and costs no rebuild, as in the setters below. choicesChanged
// goes out at once, while the matching text follows later with reportTextChanged.
void ProjectAnalysisModel::setFormat(SourceReport::ReportFormat format)
{
    if (m_state.format == format)
        return;
    m_state.format = format;
    Q_EMIT choicesChanged();
    rebuildReport();
}

void ProjectAnalysisModel::setCitationStyle(SourceReport::CitationStyle style)
{
    if (m_state.citationStyle == style)
        return;
    m_state.citationStyle = style;
    Q_EMIT choicesChanged();
    rebuildReport();
}

void ProjectAnalysisModel::setConfidenceFilter(SourceReport::ConfidenceFilter filter)
{
    if (m_state.confidenceFilter == filter)
        return;
    m_state.confidenceFilter = filter;
    Q_EMIT choicesChanged();
    rebuildReport();
}

// The name is part of the result, so an edit lasts until the next successful analysis replaces it
// or analyzeAnotherProject clears it.
void ProjectAnalysisModel::setProjectName(const QString &name)
{
    if (m_state.result.projectName == name)
        return;
    m_state.result.projectName = name;
    Q_EMIT projectNameChanged();
    rebuildReport();
}

void ProjectAnalysisModel::setShowCaptionMockup(bool shown)
{
    if (m_showCaptionMockup == shown)
        return;
    m_showCaptionMockup = shown;
    Q_EMIT captionMockupChanged(shown);
}

void ProjectAnalysisModel::rebuildReport()
{
    if (!hasAnalyzed())
        return;
    // Builds may overlap and finish in any order, so only the newest may store its text: if build
    // 5 ends before build 4, the number no longer matches when 4 arrives and its text is dropped.
    const quint64 build = ++m_reportBuild;
    QPointer<ProjectAnalysisModel> self(this);
    QtConcurrent::run([make = m_services.reportText, state = reportState(), env = m_services.env] {
        return make(state, env);
    }).then(QCoreApplication::instance(), [self, build](const QString &text) {
        if (!self || build != self->m_reportBuild)
            return;
        self->m_reportText = text;
        Q_EMIT self->reportTextChanged();
    });
}

QString ProjectAnalysisModel::countsLine() const
{
    return ProjectAnalysisText::countsLine(m_state.result);
}

QList<MatchedSource> ProjectAnalysisModel::untaggedSources() const
{
    return SourceReport::untaggedSources(m_state);
}

QString ProjectAnalysisModel::untaggedBandText() const
{
    return ProjectAnalysisText::untaggedBandText(int(untaggedSources().size()));
}

bool ProjectAnalysisModel::showsConfidenceFilter() const
{
    return SourceReport::hasRescuedOrVisual(m_state);
}

// Lists the formats that can be copied, whereas canSave names the one that cannot be saved: a
// newly added format can be saved at once but not copied until it is named here.
bool ProjectAnalysisModel::canCopy() const
{
    using SourceReport::ReportFormat;
    return format() == ReportFormat::Detailed || format() == ReportFormat::Compact
           || format() == ReportFormat::Citations;
}

// One address in any of the three lists is enough. The answer is false while a check runs,
// whatever the lists hold.
bool ProjectAnalysisModel::canVerifyLinks() const
{
    if (m_isVerifying)
        return false;
    for (const QList<MatchedSource> *list : {&sources(), &audioSources(), &stockSources()}) {
        for (const MatchedSource &source : *list) {
            if (!source.sourceURL.isEmpty())
                return true;
        }
    }
    return false;
}

bool ProjectAnalysisModel::canSave() const
{
    return format() != SourceReport::ReportFormat::TimelineMap;
}

// Audio sources alone do not count, since the export builders are given only the picture and stock
// lists.
bool ProjectAnalysisModel::canExport() const
{
    return !sources().isEmpty() || !stockSources().isEmpty();
}

// Acts on the first call only, so showing the screen again does not repeat the analysis.
void ProjectAnalysisModel::appeared()
{
    if (m_appeared)
        return;
    m_appeared = true;
    if (!m_initialFile.isEmpty())
        startAnalysis(m_initialFile, m_fromDemo);
    // The run started above does not undo this choice: handOver replaces the result and not the
    // format, and its rebuild then uses the format set here.
    if (m_fromDemo && m_defaults.onboardingStep() == 2 && m_defaults.onboardingReportStep() != 7)
        setFormat(SourceReport::ReportFormat::TimelineMap);
}

bool ProjectAnalysisModel::dragEntered(const QMimeData &data)
{
    // Any drag with a URL is taken; whether it is a timeline is tested only at the drop.
    const bool takes = data.hasUrls() && !data.urls().isEmpty();
    if (takes && !m_isDragOver) {
        m_isDragOver = true;
        Q_EMIT dragOverChanged(true);
    }
    return takes;
}

void ProjectAnalysisModel::dragLeft()
{
    if (!m_isDragOver)
        return;
    m_isDragOver = false;
    Q_EMIT dragOverChanged(false);
}

// Returns true for any drop that carries URLs, even when the first item is no timeline and nothing
// is started.
bool ProjectAnalysisModel::dropped(const QMimeData &data)
{
    // Qt sends no leave event after a drop, so the highlight is cleared here, ahead of the early
    // return.
    dragLeft();
    if (!data.hasUrls() || data.urls().isEmpty())
        return false;
    const std::optional<DropDecision::DroppedItem> item = DropDecision::firstItem(data);
    if (item && item->kind == DropDecision::DroppedItem::Kind::File && isReportTimeline(item->value))
        analyzeFile(item->value);
    return true;
}

void ProjectAnalysisModel::pickFile()
{
    const QString filter = FileDialogs::nameFilter(
        QStringLiteral("timeline exports"),
        {QStringLiteral("xml"), QStringLiteral("fcpxml"), QStringLiteral("txt"), QStringLiteral("rpp")});
    // The model may be gone by the time a file is chosen.
    QPointer<ProjectAnalysisModel> self(this);
    FileDialogs::chooseFile(m_dialogParent, filter, [self](const QString &path) {
        if (self)
            self->analyzeFile(path);
    });
}

// Takes the screen back to before an analysis, while the format, citation style and confidence
// filter stay as chosen. resultChanged goes out once, after the last field is cleared.
void ProjectAnalysisModel::analyzeAnotherProject()
{
    m_state.result.hasAnalyzed = false;
    m_state.result.sources.clear();
    m_state.result.stockSources.clear();
    m_state.result.projectName.clear();
    m_state.result.timelineName.clear();
    m_state.result.totalFiles = 0;
    Q_EMIT resultChanged();
}

// Signals only a change between idle and running: starting a second file while the first still
// runs replaces the path without a signal.
void ProjectAnalysisModel::setRunningFile(const QString &path)
{
    const bool was = isAnalyzing();
    m_runningFile = path;
    if (was != isAnalyzing())
        Q_EMIT analyzingChanged(isAnalyzing());
}

// A second copy while the confirmation is still up emits nothing.
void ProjectAnalysisModel::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged(copied);
}
