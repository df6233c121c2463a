#pragma once

#include "core/media/BackupManager.h"
#include "core/tools/ToolInstallFlow.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Defaults;
class HuePulse;
class Library;
class ToolLocator;
class WindowNavigator;

// What a help page is built over besides the library and the settings: the tool locator and
// library folder its own install flow works with, the build stamp of the running program
// ("yyyy-MM-dd HH:mm" or "unknown"), and the windows of higher layers that the page opens.
// The application hands them to the help window controller; where none were handed (tests), the
// process's locator, the library's folder and the application's updater serve, and without a
// navigator the sample project and the privacy section's settings link open nothing.
struct HelpPageServices
{
    const ToolLocator *locator = nullptr;
    ToolInstallFlow::LibraryFolder libraryFolder;
    QString buildStamp = QStringLiteral("unknown");
    // Opens the source report over the demo timeline, and the settings.
    WindowNavigator *navigator = nullptr;
    // Whether the application has an updater, so that it checks for updates to itself.
    std::function<bool()> hasAppUpdater = {};
};

// The state and actions of one help page, without widgets: the one-shot hand-over from whoever
// opened the window (read and consumed when the page is made), the delayed scroll and the Update
// Core heading's sweep when the page comes on screen, the page's own tool install flow (not the
// main window's) and the footer's version lines.
//
// GUI thread. The help view owns it and lives as long as the window; a rebuilt window has a new
// page with a new model, so a hand-over key written while a page exists waits for the next one.
class HelpPagePresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpPagePresenter)

public:
    // How the Update Core heading is coloured.
    enum class HeadingTone { Default, Sweep, Accent };

    // What the Update Core section shows for the flow's state.
    struct UpdateCoreLook
    {
        QString buttonLabel;
        bool buttonEnabled = true;
        bool tinted = false; // tinted blue while the flow runs
        bool logShown = false;
        bool spinnerShown = false;
        bool operator==(const UpdateCoreLook &) const = default;
    };

    static constexpr int defaultScrollDelayMs = 300;

    // library: the one a backup is restored into; settings: where the hand-over is read.
    HelpPagePresenter(Library &library, Defaults &settings, HelpPageServices services = {}, QObject *parent = nullptr);
    ~HelpPagePresenter() override;

    bool cameFromError() const { return m_cameFromError; }
    std::optional<QString> scrollAnchor() const { return m_scrollAnchor; }
    // Where the page goes when it comes on screen: the Update Core heading after an error, else
    // the handed-over anchor, else nowhere (the top).
    std::optional<QString> scrollTarget() const;

    // The page came on screen: after the scroll delay it asks for the scroll (scrollRequested),
    // and after an error it starts the heading's sweep. Each time the page is shown.
    void pageShown();
    void setScrollDelay(int milliseconds) { m_scrollDelayMs = milliseconds; }

    // The Update Core heading's sweep: one turn of the wheel, then the accent colour for the
    // page's life. Started again, it starts over at hue 0 on the same timer.
    void startUpdateCoreAnimation();
    HuePulse *updateCorePulse() const { return m_pulse; }
    HeadingTone updateCoreHeadingTone() const;
    // The heading's colour while it sweeps.
    QColor updateCoreSweepColor() const;

    // The page's own install flow, and the press of the Update Core button.
    ToolInstallFlow *tools() const { return m_tools.get(); }
    void pressUpdateCore();
    static UpdateCoreLook updateCoreLook(bool installing, bool showUpdateResult);
    UpdateCoreLook updateCoreLook() const;

    // The footer: "v<version> (<build>)  · build <stamp>", "?" for a missing version or build.
    static QString versionLine(const QString &version, const QString &build, const QString &stamp);
    QString appVersionString() const;
    // "yt-dlp <v>  ·  ffmpeg <v> (system or managed)", "n/a" for a version never cached.
    static QString toolsLine(const QString &engineVersion, const QString &ffmpegVersion);
    // Read from the cached versions on each call; no tool runs.
    QString toolsVersionLine() const;

    // --- The sample project, the restore and the privacy section ------------------------------

    // Writes the demo timeline and opens it in the source report (see SampleProject).
    void loadDemoProject();

    // Lists the backups off the GUI thread; restoreSheetRequested follows with the list. A press
    // while a listing runs starts none.
    void requestRestore();
    bool isListingBackups() const { return m_listing; }
    Library &library() const { return m_library; }
    // The outcome line under "restore from backup...": none until a restore ends, then the last
    // outcome for the page's life. Green exactly when it says "restored".
    std::optional<QString> restoreResult() const { return m_restoreResult; }
    void setRestoreResult(const QString &text);
    static bool isSuccessLine(const QString &text);

    // Whether the privacy texts speak of the application's own update check.
    bool hasAppUpdater() const;
    // "turn off in Settings".
    void openSettings();

Q_SIGNALS:
    void scrollRequested(const QString &anchor);
    void updateCoreChanged();
    void restoreSheetRequested(const QList<BackupManager::Backup> &backups);
    void restoreResultChanged();

private:
    bool m_cameFromError = false;
    std::optional<QString> m_scrollAnchor;
    int m_scrollDelayMs = defaultScrollDelayMs;
    QString m_buildStamp;
    HuePulse *m_pulse;
    std::unique_ptr<ToolInstallFlow> m_tools;
    Library &m_library;
    HelpPageServices m_services;
    bool m_listing = false;
    std::optional<QString> m_restoreResult;
};
