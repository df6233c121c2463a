#pragma once

#include "core/report/LinkVerifyResult.h"
#include "core/report/ReportState.h"
#include "core/timeline/AnalysisContext.h"
#include "core/timeline/AnalysisResult.h"
#include "ui/main/rules/ReportTour.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class Defaults;
class LinkVerifyRun;
class DiagnosticsManager;
class Library;
class QMimeData;
class QWidget;

// The source report screen's state and actions: the timeline it was opened with, the result of
// its latest analysis, the user's three choices, the text of the chosen report, and what the
// screen's buttons do (pick, drop, copy, save, export, "show in history", "analyze another
// project"). Widget-free; the view only shows it.
//
// Nothing here stalls the window. analyzeFile() runs the analysis on the work pool (WorkPool) and
// the result arrives in one queued hand-over on the GUI thread, which sets every result field at
// once; a later run supersedes a running one. Report texts are built on a worker from a copy of
// the state; the shown text stays until its successor is ready, and copy and save take a fresh
// build. Windows outside the screen (help, the history tab) are asked for through signals that
// the window hosting the screen connects.
//
// Lives on the GUI thread; owned by the report view.
class ProjectAnalysisPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectAnalysisPresenter)

public:
    using Analyzer = std::function<AnalysisOutcome(const QString &path, const AnalysisContext &context)>;
    // The settings hold the credit templates the titles are made from.
    using FcpxmlGenerator = std::function<QString(const Defaults &settings, const QList<MatchedSource> &sources,
                                                  const QList<MatchedSource> &stockSources, qint64 fps,
                                                  const QString &projectName)>;
    using PremiereGenerator = std::function<QString(const Defaults &settings, const QList<MatchedSource> &sources,
                                                    const QList<MatchedSource> &stockSources, qint64 fps,
                                                    const QString &projectName, int width, int height)>;
    using ReportBuilder = std::function<QString(const ProjectAnalysis::ReportState &state,
                                                const ProjectAnalysis::ReportEnv &env)>;

    // What the presenter calls outside itself; tests hand in fakes.
    struct Services
    {
        Analyzer analyzeFile;
        FcpxmlGenerator fcpxml;
        PremiereGenerator premiere;
        ReportBuilder reportText; // called on a worker thread only
        ProjectAnalysis::ReportEnv env;
        int copiedMs = 2000; // how long "copied!" shows after a copy
        int linkTimeoutMs = 10000; // how long a link check waits for an address without any answer

        // The real analysis, generators and reports, with the environment set by
        // setStandardEnvironment().
        static Services live();
    };

    // The build stamp and maker's address that every later screen's reports carry.
    static void setStandardEnvironment(ProjectAnalysis::ReportEnv env);

    // The overlay timeline's frame size for Premiere.
    static constexpr int overlayWidth = 1920;
    static constexpr int overlayHeight = 1080;

    // initialFile: a timeline analysed when the screen first appears (empty: none). fromDemo: the
    // guided tour's demo project, whose rows stand in for the download log for the initial file
    // only: a timeline the user chooses or drops later is analysed against the real library.
    // library: whose history a timeline is matched against; diagnostics: where a report that
    // could not be written is logged.
    ProjectAnalysisPresenter(const QString &initialFile, bool fromDemo, Library &library, Defaults &defaults,
                             DiagnosticsManager &diagnostics, Services services = Services::live(),
                             QObject *parent = nullptr);
    ~ProjectAnalysisPresenter() override;

    // Extensions (lower case) of the files that count as audio sources.
    static const QSet<QString> &audioFileExts();
    // Lower-case names of the platforms whose items are audio.
    static const QSet<QString> &audioplatforms();
    // The five extensions the screen takes from a drop, case ignored; a bundle path may end in "/".
    static bool isReportTimeline(const QString &path);

    QString initialFileURL() const { return m_initialFile; }
    bool fromDemo() const { return m_fromDemo; }

    // --- result fields
    const AnalysisResult &result() const { return m_state.result; }
    QString projectName() const { return m_state.result.projectName; }
    QString timelineName() const { return m_state.result.timelineName; }
    int totalFiles() const { return m_state.result.totalFiles; }
    const QList<MatchedSource> &sources() const { return m_state.result.sources; }
    const QList<MatchedSource> &audioSources() const { return m_state.result.audioSources; }
    const QList<MatchedSource> &stockSources() const { return m_state.result.stockSources; }
    const QStringList &unidentifiedFiles() const { return m_state.result.unidentifiedFiles; }
    const QStringList &disconnectedVolumes() const { return m_state.result.disconnectedVolumes; }
    qint64 fps() const { return m_state.result.fps; }
    qint64 parseTimeMs() const { return m_state.result.parseTimeMs; }
    bool hasAnalyzed() const { return m_state.result.hasAnalyzed; }
    // Why the latest analysed file could not be read whole; empty when it could.
    QString readError() const { return m_readError; }
    // Whether an analysis is running; the file it reads.
    bool isAnalyzing() const { return !m_runningFile.isEmpty(); }
    QString runningFile() const { return m_runningFile; }
    // How far the running analysis is: files looked at, of how many (0 of 0 while the timeline is
    // still being read).
    qsizetype progressDone() const { return m_progressDone; }
    qsizetype progressTotal() const { return m_progressTotal; }

    // --- the user's choices and the screen's own flags
    ProjectAnalysis::ReportFormat format() const { return m_state.format; }
    ProjectAnalysis::CitationStyle citationStyle() const { return m_state.citationStyle; }
    ProjectAnalysis::ConfidenceFilter confidenceFilter() const { return m_state.confidenceFilter; }
    void setFormat(ProjectAnalysis::ReportFormat format);
    void setCitationStyle(ProjectAnalysis::CitationStyle style);
    void setConfidenceFilter(ProjectAnalysis::ConfidenceFilter filter);
    // The project field: every report and proposed file name uses the edited value.
    void setProjectName(const QString &name);
    bool isDragOver() const { return m_isDragOver; }
    bool copied() const { return m_copied; }
    // How long "copied!" shows after the copies asked for from now on; each copy keeps its own.
    void setCopiedDuration(std::chrono::milliseconds duration) { m_services.copiedMs = int(duration.count()); }
    bool showCaptionMockup() const { return m_showCaptionMockup; }
    void setShowCaptionMockup(bool shown);
    bool showVerifyLinks() const { return m_showVerifyLinks; }
    bool isVerifying() const { return m_isVerifying; }

    // Everything a report is built from: the result, the choices, the tour's steps and the credit
    // templates as the settings hold them now. A copy, so a report may be built on another thread.
    ProjectAnalysis::ReportState reportState() const;

    // --- what the results view shows
    QString countsLine() const;
    QList<MatchedSource> untaggedSources() const;
    QString untaggedBandText() const;
    bool showsConfidenceFilter() const;
    // The text of the chosen report as last built; empty until the first build is ready.
    QString reportText() const { return m_reportText; }

    // --- availability of the actions
    bool canCopy() const;
    bool canVerifyLinks() const;
    bool canSave() const;
    bool canExport() const;

    // --- actions
    // The screen has been shown: the first time, analyse the initial file and, on the tour's
    // report stop, open on the timeline map.
    void appeared();
    // A drag entered or left; whether it may be dropped.
    bool dragEntered(const QMimeData &data);
    void dragLeft();
    // Whether the drop is taken; only its first item counts, and only a timeline is analysed.
    bool dropped(const QMimeData &data);
    // The open dialog; a chosen file is analysed as it is.
    void pickFile();
    // A timeline the user chose: analysed against the real library, superseding a running run;
    // the last read error goes at once.
    void analyzeFile(const QString &path);
    // Stops the running analysis; the screen keeps what it showed before it.
    void cancelAnalysis();
    void analyzeAnotherProject();
    void copyToClipboard();
    void saveToFile();
    void exportFCPXML();
    void exportPremiereXML();
    void showInHistory();
    void showHelp() { Q_EMIT helpRequested(); }

    // The window the dialogs and warnings stand over.
    void setDialogParent(QWidget *parent);
    QWidget *dialogParent() const;

    // The readers of the formats besides Premiere-style XML, for the runs started after the call.
    void setReaders(TimelineReaders readers) { m_readers = std::move(readers); }
    void setAnalyzerForTesting(Analyzer analyzer) { m_services.analyzeFile = std::move(analyzer); }

    // --- link verification
    // The rows of the latest check, in request order; empty before the first.
    const QList<ProjectAnalysis::LinkVerifyResult> &verifyResults() const { return m_verifyResults; }
    // Sends a HEAD request for the address of every source at once and shows the sheet; does
    // nothing when no source has a web address or a check is running. Closing the sheet does not
    // stop the check; destroying the presenter does.
    void verifyLinks();
    void setShowVerifyLinks(bool shown);
    // The settings the screen's state reads (tour steps, credit templates).
    Defaults &defaults() const { return m_defaults; }

    // --- the guided tour's report stop (the demo project only)
    // What the banner over the results shows now.
    ReportTourBanner tourBanner() const { return m_tourBanner; }
    // A banner button: the report format, the caption sheet and the tour's keys follow it. A move
    // that hands the tour to the history tab or ends it comes last, since the window may then
    // delete this screen.
    void tourButtonClicked(ReportTourButton button);
    // Ends the tour for every window and asks the window holding the screen to close.
    void finishTour();
    // What the tour calls outside the screen; tests hand in fakes.
    struct TourServices
    {
        std::function<void(Defaults &)> finish; // the tour's keys to finished, the demo rows out
        std::function<void()> removeDemo;       // the demo rows out of the log
    };
    void setTourServicesForTesting(TourServices services) { m_tour = std::move(services); }

Q_SIGNALS:
    // Once per hand-over, after every field is set; also after "analyze another project".
    void resultChanged();
    void analyzingChanged(bool analyzing);
    // The running analysis looked at another file.
    void progressChanged();
    // After any of the three choices changed.
    void choicesChanged();
    void projectNameChanged();
    void reportTextChanged();
    void dragOverChanged(bool over);
    void copiedChanged(bool copied);
    void captionMockupChanged(bool shown);
    // A save or export could not be written.
    void warningRaised(const QString &title, const QString &text);
    // The history and reports window on its history tab (in this screen's demo mode), its list
    // showing only these sources.
    void sourcesInHistoryRequested(const QStringList &videoIds, const QStringList &filenames, bool fromDemo);
    // The window holding the screen switches to its history tab: the tour goes on there.
    void historyTabRequested();
    // The help window, no section asked for.
    void helpRequested();
    // The window holding the screen closes: the tour has ended here.
    void windowCloseRequested();
    void tourBannerChanged();
    // A new check replaced the rows; one row got its answer; the check started or ended; the sheet
    // is to be shown or was closed.
    void verifyResultsChanged();
    void verifyResultChanged(int index);
    void verifyingChanged(bool verifying);
    void verifyLinksShownChanged(bool shown);

private:
    AnalysisContext makeContext(std::shared_ptr<std::atomic_bool> stop, bool demo) const;
    // Starts a run; `demo`: the demo rows stand in for the log.
    void startAnalysis(const QString &path, bool demo);
    void handOver(AnalysisOutcome outcome, bool demo);
    void setProgress(qsizetype done, qsizetype total);
    void setRunningFile(const QString &path);
    void setCopied(bool copied);
    void rebuildReport();
    void followTourKeys();
    void exportOverlay(bool fcpxml);
    void saveDocument(const QString &proposedName, const QString &nameFilter, const QString &failureTitle,
                      std::function<QString()> buildText);

    const QString m_initialFile;
    const bool m_fromDemo;
    Library &m_library;
    Defaults &m_defaults;
    DiagnosticsManager &m_diagnostics;
    Services m_services;
    TimelineReaders m_readers;
    ProjectAnalysis::ReportState m_state; // the one copy of the result and the choices
    QString m_readError;
    QString m_runningFile;
    qsizetype m_progressDone = 0;
    qsizetype m_progressTotal = 0;
    std::shared_ptr<std::atomic_bool> m_stopCurrent; // the running analysis's stop flag
    bool m_appeared = false;
    bool m_isDragOver = false;
    bool m_copied = false;
    bool m_showCaptionMockup = false;
    bool m_showVerifyLinks = false;
    bool m_isVerifying = false;
    QString m_reportText;
    quint64 m_reportBuild = 0; // the latest build asked for; older ones are dropped
    QPointer<QWidget> m_dialogParent;
    QList<ProjectAnalysis::LinkVerifyResult> m_verifyResults;
    TourServices m_tour;
    ReportTourBanner m_tourBanner;
    std::unique_ptr<LinkVerifyRun> m_verifyRun; // the latest check; destroyed first, so it calls nothing back
};
