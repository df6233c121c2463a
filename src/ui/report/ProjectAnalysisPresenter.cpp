/*
 * Drives the source report screen from a timeline file to a finished report text. A run works on a
 * pool thread with its own context and stop flag, and its outcome is queued to the GUI thread,
 * where handOver() stores it and starts a text build. Changes of format, style, filter or project
 * name start further builds; each works on a snapshot of the state, and only the newest may set
 * the shown text. Copy, save and export take their own snapshots instead of that text. Work that
 * can outlast the screen holds a guarded pointer to it and checks this on the GUI thread before
 * use.
 */
#include "ui/report/ProjectAnalysisPresenter.h"

#include "core/base/AtomicFile.h"
#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/WorkPool.h"
#include "core/records/Library.h"
#include "core/report/FCPXMLGenerator.h"
#include "core/report/LinkVerify.h"
#include "core/report/LinkVerifyRun.h"
#include "core/report/MakerPage.h"
#include "core/report/PremiereXMLGenerator.h"
#include "core/report/ReportSources.h"
#include "core/report/ReportText.h"
#include "core/support/DemoProject.h"
#include "core/support/DropDecision.h"
#include "core/support/TourFinish.h"
#include "core/timeline/TimelineAnalysis.h"
#include "core/timeline/TimelineFormats.h"
#include "ui/report/HTMLDemoPictures.h"
#include "ui/report/ProjectAnalysisText.h"
#include "ui/widgets/FileDialogs.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Hands out one environment by reference, so setStandardEnvironment() can replace it as a whole.
ProjectAnalysis::ReportEnv &standardEnvironment()
{
    // Filled on the first call only. When that call comes from setStandardEnvironment(), the
    // defaults made here are overwritten straight away.
    static ProjectAnalysis::ReportEnv env = [] {
        ProjectAnalysis::ReportEnv made;
        made.makerAddress = ProjectAnalysis::makerPage().toString();
        made.demoPicture = &HTMLDemoPictures::jpeg;
        return made;
    }();
    return env;
}

} // namespace

// Reaches only the Services that live() builds afterwards: each of them holds a copy of the
// environment, so presenters that exist already keep the one they were given.
void ProjectAnalysisPresenter::setStandardEnvironment(ProjectAnalysis::ReportEnv env)
{
    standardEnvironment() = std::move(env);
}

// Binds the real analysis, generators and text builder. The presenter calls these through its
// Services, so a caller can pass other functions to the constructor without touching the code
// below.
ProjectAnalysisPresenter::Services ProjectAnalysisPresenter::Services::live()
{
    Services services;
    services.analyzeFile = &TimelineAnalysis::analyzeFile;
    services.fcpxml = &FCPXMLGenerator::generate;
    services.premiere = &PremiereXMLGenerator::generate;
    services.reportText = &ProjectAnalysis::reportText;
    services.env = standardEnvironment();
    return services;
}

// Starts no analysis; that waits for appeared(). Library, defaults and diagnostics are held by
// reference and must outlive the presenter, and also the pool work and callbacks that reach them
// through captured pointers.
ProjectAnalysisPresenter::ProjectAnalysisPresenter(const QString &initialFile, bool fromDemo, Library &library,
                                                   Defaults &defaults, DiagnosticsManager &diagnostics,
                                                   Services services, QObject *parent)
    : QObject(parent)
    , m_initialFile(initialFile)
    , m_fromDemo(fromDemo)
    , m_library(library)
    , m_defaults(defaults)
    , m_diagnostics(diagnostics)
    , m_services(std::move(services))
    , m_readers(TimelineAnalysis::builtInReaders())
{
    // A first value only: handOver() sets it again from the run that gave the result. m_fromDemo
    // keeps the value given here.
    m_state.fromDemo = fromDemo;
    followTourKeys();
}

// Tells a running analysis to stop without waiting for it. The worker shares ownership of the
// flag, so it can still read it after the presenter is gone.
ProjectAnalysisPresenter::~ProjectAnalysisPresenter()
{
    if (m_stopCurrent)
        m_stopCurrent->store(true);
}

const QSet<QString> &ProjectAnalysisPresenter::audioFileExts()
{
    static const QSet<QString> extensions{
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aac"), QStringLiteral("flac"),
        QStringLiteral("ogg"), QStringLiteral("m4a"), QStringLiteral("aiff"), QStringLiteral("aif"),
        QStringLiteral("wma"), QStringLiteral("opus")};
    return extensions;
}

const QSet<QString> &ProjectAnalysisPresenter::audioplatforms()
{
    static const QSet<QString> platforms{QStringLiteral("soundcloud"), QStringLiteral("bandcamp"),
                                         QStringLiteral("spotify")};
    return platforms;
}

bool ProjectAnalysisPresenter::isReportTimeline(const QString &path)
{
    // Unlike the main window's, a text file counts: here it is what a Pro Tools export is.
    return TimelineFormats::mayBeTimeline(path);
}

// Gathers what a run needs, so the worker does not have to reach into the presenter. The stop flag
// given here must be the one startAnalysis() stored for this run, or stopping it would have no
// effect.
AnalysisContext ProjectAnalysisPresenter::makeContext(std::shared_ptr<std::atomic_bool> stop, bool demo) const
{
    AnalysisContext context;
    // This is the flag of the run, not m_fromDemo: a screen opened for the demo can also analyse
    // an ordinary file.
    context.fromDemo = demo;
    if (demo)
        context.demoRows = DemoProject::historyRows();
    context.logPath = m_library.log().csvPath();
    // The history's entries are the log as read already: a large log is not read again per run.
    if (!demo && m_library.entriesReady())
        context.libraryEntries = m_library.entries();
    context.audioFileExts = audioFileExts();
    context.readers = m_readers;
    context.services = IdentificationServices::live(m_library);
    // Each step goes to the GUI thread on its own; a step of a run that was stopped meanwhile is
    // dropped there.
    QPointer<ProjectAnalysisPresenter> self(const_cast<ProjectAnalysisPresenter *>(this));
    // Called from the worker, so it touches no member itself. It keeps its own reference to the
    // flag, which ties each step to its run: late steps of a stopped run cannot overwrite the
    // progress of its successor.
    context.progress = [self, stop](qsizetype done, qsizetype total) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, stop, done, total] {
                if (self && !stop->load())
                    self->setProgress(done, total);
            },
            Qt::QueuedConnection);
    };
    // Moved only after the progress function has copied the pointer. Both then refer to the same
    // flag; moving it earlier would leave that function with a null pointer to read.
    context.stop = std::move(stop);
    return context;
}

// For files the user picks or drops. They count as ordinary projects even on a screen opened for
// the demo, so the result then also clears the state's demo mark.
void ProjectAnalysisPresenter::analyzeFile(const QString &path)
{
    startAnalysis(path, false);
}

// Replaces any run in progress. The old run's result is not waited for, and the result shown so
// far stays until the new one is handed over.
void ProjectAnalysisPresenter::startAnalysis(const QString &path, bool demo)
{
    if (m_stopCurrent)
        m_stopCurrent->store(true);
    // A fresh flag for each run. Setting the old one back to false could revive the run that was
    // just told to stop.
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stopCurrent = stop;
    // An error from the previous file must not stand beside the new run. The error of this run
    // arrives with its outcome.
    m_readError.clear();
    setProgress(0, 0);
    setRunningFile(path);

    // The hand-over goes through the application object, which outlives every presenter; the pointer
    // finds out on the GUI thread whether this presenter still exists, and the flag whether a newer
    // run took over after this one finished.
    QPointer<ProjectAnalysisPresenter> self(this);
    // The captured values, the context among them, are made here on the calling thread before the
    // work is queued. The worker gets copies and uses the presenter pointer only to pass it on.
    WorkPool::start(
        [self, stop, path, demo, analyze = m_services.analyzeFile, context = makeContext(stop, demo)] {
            AnalysisOutcome outcome = analyze(path, context);
            // Saves queuing an outcome that is already out of date. The second check, on the GUI
            // thread, is still needed because the flag can be set while the call waits in the
            // queue.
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

// Unlike a replaced run, a cancelled one has no successor, so progress and running file are reset
// here; the worker will not hand over. An earlier result stays as it is, and resultChanged is not
// emitted.
void ProjectAnalysisPresenter::cancelAnalysis()
{
    if (!m_stopCurrent)
        return;
    // Set before the pointer is dropped: after the reset this object can no longer reach the
    // worker's flag.
    m_stopCurrent->store(true);
    m_stopCurrent.reset();
    setProgress(0, 0);
    setRunningFile(QString());
}

// Takes both numbers together, so a listener never sees a new count beside an old total. 0 of 0 is
// the idle state, set at the start and the end of a run.
void ProjectAnalysisPresenter::setProgress(qsizetype done, qsizetype total)
{
    if (m_progressDone == done && m_progressTotal == total)
        return;
    m_progressDone = done;
    m_progressTotal = total;
    Q_EMIT progressChanged();
}

// Runs on the GUI thread, and only for the current run: a replaced or cancelled run has its flag
// set and is turned away before this call. That is why it may drop m_stopCurrent without comparing
// flags.
void ProjectAnalysisPresenter::handOver(AnalysisOutcome outcome, bool demo)
{
    m_stopCurrent.reset();
    // Taken whether or not there is a result. A file that broke off partway can give both, and the
    // report then covers what was read.
    m_readError = outcome.readError;
    // A file that broke off before a single file of its timeline was read gave no report: there is
    // nothing to show, save or count, and its read error says why.
    if (outcome.result && outcome.result->totalFiles == 0 && !outcome.readError.isEmpty())
        outcome.result.reset();
    // Without a result the previous one stays, together with its demo mark, and nothing is
    // counted.
    if (outcome.result) {
        m_state.result = std::move(*outcome.result);
        // The demo's rows and addresses stand only behind the demo's own timeline.
        m_state.fromDemo = demo;
        // Frames longer than a second give a rate of 0, and every timecode divides by the rate:
        // such a timeline counts at 24, the rate of a timeline that names none.
        m_state.result.fps = ProjectAnalysis::usableFrameRate(m_state.result.fps);
        m_defaults.setReportsAnalyzed(m_defaults.reportsAnalyzed() + 1);
    }
    // Progress and running file are cleared before resultChanged, so its listeners already find
    // the run ended.
    setProgress(0, 0);
    setRunningFile(QString());
    Q_EMIT resultChanged();
    rebuildReport();
}

// Adds the tour steps and credit templates to a copy of the state. They are read at the time of
// the call; settings changed later do not reach a copy already taken.
ProjectAnalysis::ReportState ProjectAnalysisPresenter::reportState() const
{
    ProjectAnalysis::ReportState state = m_state;
    state.onboardingStep = static_cast<int>(m_defaults.onboardingStep());
    state.onboardingReportStep = static_cast<int>(m_defaults.onboardingReportStep());
    state.templates = ProjectAnalysis::savedTemplates(m_defaults);
    return state;
}

// The choice changes at once but the text follows later: between choicesChanged and
// reportTextChanged, m_reportText still holds the text of the earlier choice.
void ProjectAnalysisPresenter::setFormat(ProjectAnalysis::ReportFormat format)
{
    if (m_state.format == format)
        return;
    m_state.format = format;
    Q_EMIT choicesChanged();
    rebuildReport();
}

void ProjectAnalysisPresenter::setCitationStyle(ProjectAnalysis::CitationStyle style)
{
    if (m_state.citationStyle == style)
        return;
    m_state.citationStyle = style;
    Q_EMIT choicesChanged();
    rebuildReport();
}

void ProjectAnalysisPresenter::setConfidenceFilter(ProjectAnalysis::ConfidenceFilter filter)
{
    if (m_state.confidenceFilter == filter)
        return;
    m_state.confidenceFilter = filter;
    Q_EMIT choicesChanged();
    rebuildReport();
}

// Replaces the name inside the result itself, so the report, the proposed file names and the
// overlay exports all use it. The next result handed over brings its own name and overwrites this
// one.
void ProjectAnalysisPresenter::setProjectName(const QString &name)
{
    if (m_state.result.projectName == name)
        return;
    m_state.result.projectName = name;
    Q_EMIT projectNameChanged();
    rebuildReport();
}

// A matter of display only: the report text does not depend on it, so nothing is rebuilt.
void ProjectAnalysisPresenter::setShowCaptionMockup(bool shown)
{
    if (m_showCaptionMockup == shown)
        return;
    m_showCaptionMockup = shown;
    Q_EMIT captionMockupChanged(shown);
}

// Needs an analysed result and otherwise does nothing. The state is copied on the calling thread,
// so the choices may change again while the text is being made.
void ProjectAnalysisPresenter::rebuildReport()
{
    if (!hasAnalyzed())
        return;
    // Numbers the builds so that a slow one cannot overwrite a newer one. If build 3 ends after
    // build 4 was started, 3 no longer equals m_reportBuild and its text is dropped.
    const quint64 build = ++m_reportBuild;
    QPointer<ProjectAnalysisPresenter> self(this);
    WorkPool::run([make = m_services.reportText, state = reportState(), env = m_services.env] {
        return make(state, env);
    }).then(QCoreApplication::instance(), [self, build](const QString &text) {
        if (!self || build != self->m_reportBuild)
            return;
        self->m_reportText = text;
        Q_EMIT self->reportTextChanged();
    });
}

QString ProjectAnalysisPresenter::countsLine() const
{
    return ProjectAnalysisText::countsLine(m_state.result);
}

QList<MatchedSource> ProjectAnalysisPresenter::untaggedSources() const
{
    return ProjectAnalysis::untaggedSources(m_state);
}

QString ProjectAnalysisPresenter::untaggedBandText() const
{
    return ProjectAnalysisText::untaggedBandText(int(untaggedSources().size()));
}

bool ProjectAnalysisPresenter::showsConfidenceFilter() const
{
    return ProjectAnalysis::hasRescuedOrVisual(m_state);
}

// Names the formats that allow copying, so a newly added format cannot be copied until it is
// listed here. canSave() works the other way round and lets a new format through.
bool ProjectAnalysisPresenter::canCopy() const
{
    using ProjectAnalysis::ReportFormat;
    return format() == ReportFormat::Detailed || format() == ReportFormat::Compact
           || format() == ReportFormat::Citations;
}

// One source with an address in any of the three lists is enough. While a check runs the answer is
// false.
bool ProjectAnalysisPresenter::canVerifyLinks() const
{
    if (m_isVerifying)
        return false;
    // Loops over pointers, so the three lists are not copied for the sake of a yes or no.
    for (const QList<MatchedSource> *list : {&sources(), &audioSources(), &stockSources()}) {
        for (const MatchedSource &source : *list) {
            if (!source.sourceURL.isEmpty())
                return true;
        }
    }
    return false;
}

bool ProjectAnalysisPresenter::canSave() const
{
    return format() != ProjectAnalysis::ReportFormat::TimelineMap;
}

// Audio sources alone are not enough: exportOverlay() leaves them out, so the overlay would have
// no titles.
bool ProjectAnalysisPresenter::canExport() const
{
    return !sources().isEmpty() || !stockSources().isEmpty();
}

// Acts on the first call only, so showing the screen again does not restart the analysis of the
// initial file.
void ProjectAnalysisPresenter::appeared()
{
    if (m_appeared)
        return;
    m_appeared = true;
    if (!m_initialFile.isEmpty())
        startAnalysis(m_initialFile, m_fromDemo);
    // Comes after the start of the run, yet no build is wasted: with nothing analysed,
    // rebuildReport() returns at once. The format is used when the result is handed over.
    if (m_fromDemo && m_defaults.onboardingStep() == 2 && m_defaults.onboardingReportStep() != 7)
        setFormat(ProjectAnalysis::ReportFormat::TimelineMap);
}

// Accepts any drag that carries addresses; whether the file is a timeline is decided in dropped().
// Repeated calls during one drag signal only once.
bool ProjectAnalysisPresenter::dragEntered(const QMimeData &data)
{
    const bool takes = data.hasUrls() && !data.urls().isEmpty();
    if (takes && !m_isDragOver) {
        m_isDragOver = true;
        Q_EMIT dragOverChanged(true);
    }
    return takes;
}

void ProjectAnalysisPresenter::dragLeft()
{
    if (!m_isDragOver)
        return;
    m_isDragOver = false;
    Q_EMIT dragOverChanged(false);
}

bool ProjectAnalysisPresenter::dropped(const QMimeData &data)
{
    // First of all, so the drag mark is cleared on every way out, including a refused drop.
    dragLeft();
    if (!data.hasUrls() || data.urls().isEmpty())
        return false;
    // One item is taken from a drop, however many it carries, since a report covers a single
    // timeline.
    const std::optional<DropDecision::DroppedItem> item = DropDecision::firstItem(data);
    if (item && item->kind == DropDecision::DroppedItem::Kind::File && isReportTimeline(item->value))
        analyzeFile(item->value);
    // True even when the item was no timeline: the drop counts as handled, but no run is started
    // and the present result stays.
    return true;
}

void ProjectAnalysisPresenter::pickFile()
{
    const QString filter = FileDialogs::nameFilter(QStringLiteral("timeline exports"), TimelineFormats::fileExtensions());
    // The choice comes back through a callback, and the screen may have been closed by then.
    QPointer<ProjectAnalysisPresenter> self(this);
    FileDialogs::chooseFile(m_dialogParent, filter, [self](const QString &path) {
        if (self)
            self->analyzeFile(path);
    });
}

// Turning hasAnalyzed off also keeps rebuildReport() from starting a build until another result
// arrives. Format, citation style and confidence filter are left as chosen.
void ProjectAnalysisPresenter::analyzeAnotherProject()
{
    m_state.result.hasAnalyzed = false;
    m_state.result.sources.clear();
    m_state.result.stockSources.clear();
    m_state.result.projectName.clear();
    m_state.result.timelineName.clear();
    m_state.result.totalFiles = 0;
    Q_EMIT resultChanged();
}

// Signals only when the answer of isAnalyzing() changes. One run replacing another changes the
// file name but emits no analyzingChanged.
void ProjectAnalysisPresenter::setRunningFile(const QString &path)
{
    const bool was = isAnalyzing();
    m_runningFile = path;
    if (was != isAnalyzing())
        Q_EMIT analyzingChanged(isAnalyzing());
}

void ProjectAnalysisPresenter::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged(copied);
}

// The source report's actions on a finished analysis: copy, save, the overlay exports and
// "show in history".

void ProjectAnalysisPresenter::copyToClipboard()
{
    if (!canCopy())
        return;
    QPointer<ProjectAnalysisPresenter> self(this);
    // Builds the text anew instead of taking m_reportText, which may still belong to an earlier
    // choice. What is copied matches the state at the moment of the call.
    WorkPool::run([make = m_services.reportText, state = reportState(), env = m_services.env] {
        return make(state, env);
    }).then(QCoreApplication::instance(), [self, copiedMs = m_services.copiedMs](const QString &text) {
        if (!self)
            return;
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
        self->setCopied(true);
        // Each copy clears the confirmation on its own time, so a second copy within the delay
        // is cleared by the first one's timer; the timers go with the presenter.
        QTimer::singleShot(copiedMs, self.data(), [presenter = self.data()] { presenter->setCopied(false); });
    });
}

// Name, filter and state are all fixed before the dialog opens. A choice changed while it is open
// cannot put one format's text into a file named for another.
void ProjectAnalysisPresenter::saveToFile()
{
    if (!canSave())
        return;
    const QString name = ProjectAnalysisText::reportFileName(format(), citationStyle(), projectName(),
                                                             m_services.env.clock());
    saveDocument(name, ProjectAnalysisText::reportNameFilter(format()), QStringLiteral("the report was not saved"),
                 [make = m_services.reportText, state = reportState(), env = m_services.env] {
                     return make(state, env);
                 });
}

void ProjectAnalysisPresenter::exportFCPXML()
{
    exportOverlay(true);
}

void ProjectAnalysisPresenter::exportPremiereXML()
{
    exportOverlay(false);
}

// Chooses name, filter and generator for one of the two overlay formats. The lists, rate and
// project name are copied into the builder, which runs later on a pool thread; the settings are
// passed as a pointer and must still exist then.
void ProjectAnalysisPresenter::exportOverlay(bool fcpxml)
{
    if (!canExport())
        return;
    const QString name = ProjectAnalysisText::overlayFileName(
        fcpxml ? ProjectAnalysisText::OverlayKind::Fcpxml : ProjectAnalysisText::OverlayKind::PremiereXml,
        projectName(), m_services.env.clock());
    // Audio sources get no title: the overlay is laid over the picture.
    auto build = [fcpxml, fcp = m_services.fcpxml, premiere = m_services.premiere, settings = &m_defaults,
                  sources = sources(), stock = stockSources(), fps = m_state.fps(), project = projectName()] {
        // Only the Premiere generator is given a frame size.
        return fcpxml ? fcp(*settings, sources, stock, fps, project)
                      : premiere(*settings, sources, stock, fps, project, overlayWidth, overlayHeight);
    };
    const QString filter = fcpxml ? QStringLiteral("FCPXML (*.fcpxml *.FCPXML)") : QStringLiteral("XML (*.xml *.XML)");
    saveDocument(name, filter, QStringLiteral("the timeline was not exported"), std::move(build));
}

// Shared by report and overlay saving: asks for a path, then builds and writes on a pool thread,
// then reports a failure on the GUI thread. buildText runs only once a path is chosen and must not
// touch the presenter, which may be gone by then.
void ProjectAnalysisPresenter::saveDocument(const QString &proposedName, const QString &nameFilter,
                                        const QString &failureTitle, std::function<QString()> buildText)
{
    const FileDialogs::SaveRequest request{.proposedName = proposedName,
                                           .directory = m_defaults.lastReportSaveDir().value_or(QString()),
                                           .nameFilter = nameFilter};
    QPointer<ProjectAnalysisPresenter> self(this);
    FileDialogs::chooseSaveFile(
        m_dialogParent, request, [self, failureTitle, buildText = std::move(buildText)](const QString &path) {
            if (!self)
                return;
            // Remembered before the write, so the next dialog opens here even when this one fails.
            self->m_defaults.setLastReportSaveDir(QFileInfo(path).absolutePath());
            WorkPool::run([buildText, path] {
                QString error;
                // An empty string stands for success from here on.
                if (AtomicFile::write(path, buildText().toUtf8(), std::nullopt, &error))
                    return QString();
                // A failure that gives no reason still needs some text, or the step below would
                // take the empty string for success.
                return error.isEmpty() ? QStringLiteral("unknown error") : error;
            }).then(QCoreApplication::instance(), [self, path, failureTitle,
                                                   diagnostics = &self->m_diagnostics](const QString &error) {
                if (error.isEmpty())
                    return;
                // Logged through a pointer captured on its own, so a failed write is recorded even
                // when the screen was closed meanwhile. Only the warning needs the presenter.
                diagnostics->log(DiagnosticsLevel::Warning, DiagnosticsCategory::Report,
                                 QStringLiteral("report file not written"),
                                 {{QStringLiteral("extension"), QFileInfo(path).suffix()}},
                                 {{QStringLiteral("path"), path}, {QStringLiteral("reason"), error}});
                if (self) {
                    Q_EMIT self->warningRaised(
                        failureTitle,
                        QStringLiteral("“%1” could not be written: %2").arg(QFileInfo(path).fileName(), error));
                }
            });
        });
}

// Sends the untagged sources to the history tab. Every source gives its file name, but only those
// with a video id add one, so the two lists can differ in length and their positions do not
// correspond.
void ProjectAnalysisPresenter::showInHistory()
{
    QStringList videoIds;
    QStringList filenames;
    for (const MatchedSource &source : untaggedSources()) {
        if (!source.videoId.isEmpty())
            videoIds << source.videoId;
        filenames << source.filename;
    }
    for (QStringList *set : {&videoIds, &filenames}) {
        // Sorted first because std::unique removes only equal neighbours: b, a, b becomes a, b, b
        // and then a, b.
        std::sort(set->begin(), set->end());
        set->erase(std::unique(set->begin(), set->end()), set->end());
    }
    // The window switches to its history tab at once, which deletes this screen (later). Nothing
    // below touches this presenter.
    Q_EMIT sourcesInHistoryRequested(videoIds, filenames, m_state.fromDemo);
}

// Called once from the constructor. The stored tour actions capture the library, not the
// presenter, while the banner is worked out from the demo flag and two settings keys.
void ProjectAnalysisPresenter::followTourKeys()
{
    m_tour.finish = [library = &m_library](Defaults &defaults) { ::finishTour(defaults, *library); };
    m_tour.removeDemo = [library = &m_library] { DemoProject::remove(*library); };
    const auto current = [this] {
        return reportTourBanner(m_fromDemo, m_defaults.onboardingStep(), m_defaults.onboardingReportStep());
    };
    // Set before connecting, so the first key change is compared with a real banner.
    m_tourBanner = current();
    // Another window may move the tour (the main window's banner, the history tab's sync step):
    // the banner follows the keys, whoever wrote them.
    connect(&m_defaults, &Defaults::changed, this, [this, current](Defaults::Key key) {
        if (key != Defaults::Key::OnboardingStep && key != Defaults::Key::OnboardingReportStep)
            return;
        // Compares the whole banner, so a key change that leaves it looking the same causes no
        // signal. The new value is stored before the signal, for listeners that read it back.
        const ReportTourBanner now = current();
        if (now == m_tourBanner)
            return;
        m_tourBanner = now;
        Q_EMIT tourBannerChanged();
    });
}

void ProjectAnalysisPresenter::tourButtonClicked(ReportTourButton button)
{
    if (!m_tourBanner.shown)
        return;
    // The complete move is worked out before any key is written. The setters below change the very
    // step it is based on.
    const ReportTourMove move = reportTourMove(m_defaults.onboardingReportStep(), button);
    if (move.format)
        setFormat(*move.format);
    if (move.openCaptionMockup)
        setShowCaptionMockup(true);
    if (move.reportStep)
        m_defaults.setOnboardingReportStep(*move.reportStep);
    // Comes after the report step is written, so a restart ends with all three steps at 0 whatever
    // the move asked for.
    if (move.restart) {
        m_defaults.setOnboardingStep(0);
        m_defaults.setOnboardingReportStep(0);
        m_defaults.setOnboardingMainStep(0);
        m_tour.removeDemo();
    }
    if (move.showSkipHint)
        m_defaults.setTourSkipHintVisible(true);
    // Last: the history tab deletes this screen once it has switched, and the window closes.
    if (move.switchToHistoryTab)
        Q_EMIT historyTabRequested();
    if (move.finish)
        finishTour();
}

// The tour is finished before the window is asked to close, since closing may take this presenter
// with it.
void ProjectAnalysisPresenter::finishTour()
{
    m_tour.finish(m_defaults);
    Q_EMIT windowCloseRequested();
}

// The source report's link check: the run belongs to the screen's presenter, the sheet only shows it.

void ProjectAnalysisPresenter::verifyLinks()
{
    if (m_isVerifying)
        return;
    QList<ProjectAnalysis::LinkVerifyResult> rows = ProjectAnalysis::collectLinks(m_state.result);
    if (rows.isEmpty())
        return;

    // A finished run is dropped with its rows; a running one cannot be here.
    m_verifyRun = std::make_unique<LinkVerifyRun>(rows, m_services.linkTimeoutMs);
    LinkVerifyRun *run = m_verifyRun.get();
    // The run was given a copy of the same rows, so an index it reports points to the same link in
    // this list. Reordering or filtering either list would break that.
    m_verifyResults = std::move(rows);
    // The rows are announced before the checking state and the sheet, so the sheet has its rows
    // when it opens.
    Q_EMIT verifyResultsChanged();
    m_isVerifying = true;
    Q_EMIT verifyingChanged(true);
    setShowVerifyLinks(true);

    // The run is a member: it dies with the presenter, before anything it could reach, and says
    // nothing on the way out.
    connect(run, &LinkVerifyRun::resultChanged, this, [this, run](int index) {
        m_verifyResults[index].status = run->results().at(index).status;
        Q_EMIT verifyResultChanged(index);
    });
    connect(run, &LinkVerifyRun::finished, this, [this] {
        m_isVerifying = false;
        Q_EMIT verifyingChanged(false);
    });
    // Started last, once both connections stand, so no result and no finish can be missed.
    run->start();
}

// Only shows or hides the sheet. A check in progress goes on when it is hidden, and its results
// keep arriving in m_verifyResults.
void ProjectAnalysisPresenter::setShowVerifyLinks(bool shown)
{
    if (m_showVerifyLinks == shown)
        return;
    m_showVerifyLinks = shown;
    Q_EMIT verifyLinksShownChanged(shown);
}

// Read each time a file dialog is opened, so a change affects the dialogs opened after it.
void ProjectAnalysisPresenter::setDialogParent(QWidget *parent)
{
    m_dialogParent = parent;
}

QWidget *ProjectAnalysisPresenter::dialogParent() const
{
    return m_dialogParent;
}
