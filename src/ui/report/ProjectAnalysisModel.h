#pragma once

#include "report/ReportState.h"
#include "timeline/AnalysisContext.h"
#include "timeline/AnalysisResult.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

class Defaults;

// The source report's state: the result of its latest timeline analysis and the line that says
// why a file could not be read. analyzeFile() runs the analysis on the shared thread pool; the
// result arrives in one queued hand-over on the GUI thread, which sets every field at once, counts
// the analysis in reportsAnalyzed and emits resultChanged once. A run started while another runs
// supersedes it: the older one stops at its next file and hands over nothing. Lives on the GUI
// thread; owned by the report screen.
class ProjectAnalysisModel : public QObject
{
    Q_OBJECT

public:
    // fromDemo: opened for the built-in demo project, whose rows stand in for the download log.
    explicit ProjectAnalysisModel(bool fromDemo, Defaults &defaults, QObject *parent = nullptr);
    ~ProjectAnalysisModel() override;

    // Extensions (lower case) of the files that count as audio sources.
    static const QSet<QString> &audioFileExts();

    bool fromDemo() const { return m_fromDemo; }

    // The result state; before the first hand-over its start values.
    const AnalysisResult &result() const { return m_state.result; }
    // Everything a report is built from: the result, the choices, the tour's steps and the credit
    // templates as the settings hold them now. A copy, so a report may be built on another thread.
    SourceReport::ReportState reportState() const;

    SourceReport::ReportFormat format() const { return m_state.format; }
    SourceReport::CitationStyle citationStyle() const { return m_state.citationStyle; }
    SourceReport::ConfidenceFilter confidenceFilter() const { return m_state.confidenceFilter; }
    void setFormat(SourceReport::ReportFormat format);
    void setCitationStyle(SourceReport::CitationStyle style);
    void setConfidenceFilter(SourceReport::ConfidenceFilter filter);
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

    // The readers of the formats besides Premiere-style XML, for the runs started after the call.
    void setReaders(TimelineReaders readers) { m_readers = std::move(readers); }

    void analyzeFile(const QString &path);

Q_SIGNALS:
    // Once per hand-over, after every field is set.
    void resultChanged();
    void analyzingChanged(bool analyzing);
    // After any of the three choices changed.
    void choicesChanged();

private:
    AnalysisContext makeContext(std::shared_ptr<std::atomic_bool> stop) const;
    void handOver(AnalysisOutcome outcome);
    void setRunningFile(const QString &path);

    const bool m_fromDemo;
    Defaults &m_defaults;
    TimelineReaders m_readers;
    SourceReport::ReportState m_state; // the one copy of the result and the choices
    QString m_readError;
    QString m_runningFile;
    std::shared_ptr<std::atomic_bool> m_stopCurrent; // the running analysis's stop flag
};
