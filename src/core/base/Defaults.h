#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class SettingsWriter;

// The user's preferences: one QSettings file (organisation and application "Corvantis") with one
// typed accessor per key. Every key is named once, in `Key`; the table in Defaults.cpp gives its
// name as stored on disk, its type and its fallback, and only Defaults ever spells those names.
// changed(key, argument) fires after a write or a removal. Safe to call from any thread; listeners
// connect with a context object and receive on theirs.
class Defaults final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Defaults)

public:
    // A key family (marked "argument") is stored once per argument: proxyPreset1, attributionFormat.film.
    enum class Key {
        // Library
        DownloadFolderPath,
        RecentLibraryFolders,
        ReconcileLibraryLocationMode,
        DismissedOrphanKeys,
        MetadataTaggingComplete,
        // Notices
        NotificationShowTitle,
        // Guided tour
        OnboardingStep,
        OnboardingMainStep,
        OnboardingReportStep,
        OnboardingBookmarkletFlash,
        TourSkipHintVisible,
        // Proxies; argument: the preset number, 1 to 3
        ProxyPreset,
        // Attribution templates; argument: the media type
        AttributionFormat,
        // The preview's data: "mostRecent" or "example"
        AttributionPreviewMode,
        // Counters
        ReportsAnalyzed,
        AppLaunchCount,
        // argument: the launch number
        AutoUpdateReminderDismissedOnLaunch,
        // Help hand-over
        HelpOpenedFromError,
        HelpScrollAnchor,
        // Windows
        SettingsSelectedTab,
        OriginalFootageShowMoreByDefault,
        ShowCleanExportInMenu,
        AutoYouTubeLookupEnabled,
        AutoYouTubeLookupAsked,
        // Diagnostics
        DiagnosticsIncludeExtraDetails,
        // Tools; argument: the tool ("yt-dlp", "ffmpeg")
        CachedToolVersion,
        // One-time library migrations
        DefaultLibraryMigrated,
        RootToLibraryMigrated,
        FileNamesMigrated,
        // The application updater
        AutomaticallyChecksForUpdates,
        // The source report: the folder of the last saved report or overlay timeline (a local
        // folder path; none until the first save)
        LastReportSaveDir,
    };
    Q_ENUM(Key)

    // The standard file: the one QSettings("Corvantis", "Corvantis") uses, below XDG_CONFIG_HOME.
    Defaults();
    // Another file (tests use one in their temporary home). Either way, what is still on its way
    // to the disk is written before the destructor returns.
    explicit Defaults(const QString &path);

    // The name a key is stored under; a family's argument is part of it.
    static QString storedName(Key key, const QString &argument = {});

    // Points the preferences at another file (tests use one in their temporary home).
    void useFile(const QString &path);
    QString fileName() const;

    bool contains(Key key, const QString &argument = {}) const;
    void remove(Key key, const QString &argument = {});
    void sync();

    // Test hook: stores a raw value under a key's name whatever the key's type, as an older or a
    // hand-edited file would hold it.
    void setStoredValue(Key key, const QVariant &raw, const QString &argument = {});

    // Library
    QString downloadFolderPath() const;
    void setDownloadFolderPath(const QString &v);
    QString recentLibraryFolders() const;
    void setRecentLibraryFolders(const QString &v);
    QString reconcileLibraryLocationMode() const;
    void setReconcileLibraryLocationMode(const QString &v);
    QString dismissedOrphanKeys() const;
    void setDismissedOrphanKeys(const QString &v);
    bool metadataTaggingComplete() const;
    void setMetadataTaggingComplete(bool v);

    // Notices
    bool notificationShowTitle() const;
    void setNotificationShowTitle(bool v);

    // Guided tour
    qint64 onboardingStep() const;
    void setOnboardingStep(qint64 v);
    qint64 onboardingMainStep() const;
    void setOnboardingMainStep(qint64 v);
    qint64 onboardingReportStep() const;
    void setOnboardingReportStep(qint64 v);
    bool onboardingBookmarkletFlash() const;
    void setOnboardingBookmarkletFlash(bool v);
    bool tourSkipHintVisible() const;
    void setTourSkipHintVisible(bool v);

    // Proxies (n is 1 to 3)
    QString proxyPreset(int n) const;
    void setProxyPreset(int n, const QString &v);
    // The preset's own built-in format ("video low", "video default", "video high"); empty for
    // another n.
    static QString proxyPresetDefault(int n);

    // Attribution templates per media type (social, film, tv, game, music, stock, other): the
    // stored template, which may be the empty text, or nothing when the type has none stored.
    std::optional<QString> attributionFormat(const QString &type) const;
    void setAttributionFormat(const QString &type, const QString &v);
    // Where the settings preview takes its values: "mostRecent" (the newest tagged record) or
    // "example"; any other stored text previews the demonstration data.
    QString attributionPreviewMode() const;
    void setAttributionPreviewMode(const QString &v);

    // Counters
    qint64 reportsAnalyzed() const;
    void setReportsAnalyzed(qint64 v);
    qint64 appLaunchCount() const;
    void setAppLaunchCount(qint64 v);
    bool autoUpdateReminderDismissedOnLaunch(qint64 n) const;
    void setAutoUpdateReminderDismissedOnLaunch(qint64 n, bool v);

    // Help hand-over
    bool helpOpenedFromError() const;
    void setHelpOpenedFromError(bool v);
    QString helpScrollAnchor() const;
    void setHelpScrollAnchor(const QString &v);

    // Windows
    qint64 settingsSelectedTab() const;
    void setSettingsSelectedTab(qint64 v);
    bool originalFootageShowMoreByDefault() const;
    void setOriginalFootageShowMoreByDefault(bool v);
    bool showCleanExportInMenu() const;
    void setShowCleanExportInMenu(bool v);
    bool autoYouTubeLookupEnabled() const;
    void setAutoYouTubeLookupEnabled(bool v);
    bool autoYouTubeLookupAsked() const;
    void setAutoYouTubeLookupAsked(bool v);

    // Diagnostics
    bool diagnosticsIncludeExtraDetails() const;
    void setDiagnosticsIncludeExtraDetails(bool v);

    // Tools: the last version each tool reported ("yt-dlp", "ffmpeg")
    QString cachedToolVersion(const QString &tool) const;
    void setCachedToolVersion(const QString &tool, const QString &v);

    // One-time library migrations: each flag is stored before its migration touches a file.
    bool defaultLibraryMigrated() const;
    void setDefaultLibraryMigrated(bool v);
    bool rootToLibraryMigrated() const;
    void setRootToLibraryMigrated(bool v);
    bool fileNamesMigrated() const;
    void setFileNamesMigrated(bool v);

    // The application updater's automatic checks (only read while an updater is configured)
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool v);

    // Source report
    std::optional<QString> lastReportSaveDir() const;
    void setLastReportSaveDir(const QString &v);

Q_SIGNALS:
    // argument is empty for a key that is not a family.
    void changed(Defaults::Key key, const QString &argument);

private:
    static QString standardFile();

    QVariant value(Key key, const QString &argument) const;
    void setValue(Key key, const QVariant &value, const QString &argument);

    // Typed reads and writes; each checks at compile time that the key holds that type, and a
    // stored value of another type reads as the key's fallback.
    template <Key K>
    bool flag(const QString &argument = {}) const;
    template <Key K>
    void setFlag(bool on, const QString &argument = {});
    template <Key K>
    qint64 integer() const;
    template <Key K>
    void setInteger(qint64 n);
    template <Key K>
    QString text(const QString &argument = {}) const;
    template <Key K>
    void setText(const QString &s, const QString &argument = {});
    // A text key whose absence means something of its own: nothing when no value is stored.
    template <Key K>
    std::optional<QString> storedText(const QString &argument = {}) const;

    // Reads are answered from memory and never wait for the disk; every change also goes to the
    // writer, which puts it in the file on a thread of its own.
    mutable QMutex m_mutex;
    std::shared_ptr<SettingsWriter> m_writer;
    QVariantMap m_values;
};
