#pragma once

#include "ui/settings/ToolStatus.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>

class Defaults;

// The Advanced tab's state and actions: whether the two tools are in place, where the media
// processor comes from and which encoder proxies will use with it, the command rows' "copied!"
// and the clean-copy switch. A refresh tests the files at once and probes the media processor on
// a worker thread; its answer is applied on the GUI thread, and an answer overtaken by a newer
// refresh is dropped. GUI thread; owned by its view.
class AdvancedPanePresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdvancedPanePresenter)

public:
    explicit AdvancedPanePresenter(Defaults &defaults, QObject *parent = nullptr);

    // Recomputes every tool field and turns both "copied!" off.
    void refreshToolStatus();
    // Puts the command, exactly, on the clipboard; its row reads "copied!" for the copied time,
    // counted from this click whatever follows.
    void copyCommand(const QString &command, bool install);

    QString ffmpegResolvedPath() const { return m_files.ffmpegPath; }
    bool ffmpegFound() const { return !m_files.ffmpegPath.isEmpty(); }
    QString ffmpegVersion() const { return m_probe.version; }
    QString ffmpegStatusSummary() const { return ToolStatus::sourceLine(m_files.ffmpegKind); }
    // Empty until the probe has answered.
    QString ffmpegProxySummary() const { return m_proxySummary; }
    QDateTime ffmpegModifiedDate() const { return m_files.ffmpegModified; }
    bool ffmpegIsManaged() const { return m_files.ffmpegKind == FFmpegSourceKind::Managed; }
    bool ffmpegIsSystem() const { return m_files.ffmpegKind == FFmpegSourceKind::System; }
    QString dateLine() const { return ToolStatus::dateLine(ffmpegIsManaged(), m_files.ffmpegModified); }
    ToolStatus::Advice advice() const { return ToolStatus::advice(m_files.ffmpegKind); }
    bool ytdlpInstalled() const { return m_files.ytdlpInstalled; }
    QString engineLine() const { return ToolStatus::engineLine(m_files, m_probe.engineVersion); }
    // A probe of the media processor is under way.
    bool isProbing() const { return m_probing; }

    bool installCopied() const { return m_installCopied; }
    bool updateCopied() const { return m_updateCopied; }

    bool showCleanExportInMenu() const;
    void setShowCleanExportInMenu(bool on);
    bool privacyExpanded() const { return m_privacyExpanded; }
    void setPrivacyExpanded(bool on);

    // Test hook: how long "copied!" stays (2 s).
    void setCopiedDuration(std::chrono::milliseconds duration) { m_copiedDuration = duration; }

Q_SIGNALS:
    void changed();

private:
    void applyProbe(quint64 generation, const ToolStatus::Probe &probe);

    Defaults &m_defaults;
    ToolStatus::Files m_files;
    ToolStatus::Probe m_probe;
    QString m_proxySummary;
    bool m_probing = false;
    // Counts refreshes, so that a probe's answer knows whether a newer refresh overtook it.
    quint64 m_generation = 0;
    bool m_installCopied = false;
    bool m_updateCopied = false;
    bool m_privacyExpanded = false;
    std::chrono::milliseconds m_copiedDuration{2000};
};
