#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The user's preferences: one QSettings file (organisation and application "Corvantis") with one
// typed accessor per key. Key names are the ones stored on disk; changed(key) fires after a write.
// Safe to call from any thread; listeners connect with a context object and receive on theirs.
class Defaults : public QObject
{
    Q_OBJECT

public:
    static Defaults &shared();

    // Points the preferences at another file (tests use one in their temporary home).
    void useFile(const QString &path);
    QString fileName() const;

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();

    // A stored flag; a missing key or a value that is not a flag gives the fallback.
    bool flag(const QString &key, bool fallback) const;
    void setFlag(const QString &key, bool on) { setValue(key, on); }
    // A stored integer; a missing key or a value that is not a whole number gives the fallback.
    qint64 integer(const QString &key, qint64 fallback = 0) const;
    void setInteger(const QString &key, qint64 value) { setValue(key, value); }
    QString text(const QString &key, const QString &fallback = {}) const;
    void setText(const QString &key, const QString &value) { setValue(key, value); }

    // Library
    QString downloadFolderPath() const { return text(QStringLiteral("downloadFolderPath")); }
    void setDownloadFolderPath(const QString &v) { setText(QStringLiteral("downloadFolderPath"), v); }
    QString recentLibraryFolders() const { return text(QStringLiteral("recentLibraryFolders")); }
    void setRecentLibraryFolders(const QString &v) { setText(QStringLiteral("recentLibraryFolders"), v); }
    QString reconcileLibraryLocationMode() const
    {
        return text(QStringLiteral("reconcileLibraryLocationMode"), QStringLiteral("externalFriendly"));
    }
    void setReconcileLibraryLocationMode(const QString &v) { setText(QStringLiteral("reconcileLibraryLocationMode"), v); }
    QString dismissedOrphanKeys() const { return text(QStringLiteral("dismissedOrphanKeys")); }
    void setDismissedOrphanKeys(const QString &v) { setText(QStringLiteral("dismissedOrphanKeys"), v); }
    bool metadataTaggingComplete() const { return flag(QStringLiteral("metadataTaggingComplete"), false); }
    void setMetadataTaggingComplete(bool v) { setFlag(QStringLiteral("metadataTaggingComplete"), v); }

    // Notices
    bool notificationShowTitle() const { return flag(QStringLiteral("notificationShowTitle"), true); }
    void setNotificationShowTitle(bool v) { setFlag(QStringLiteral("notificationShowTitle"), v); }

    // Guided tour
    qint64 onboardingStep() const { return integer(QStringLiteral("onboardingStep")); }
    void setOnboardingStep(qint64 v) { setInteger(QStringLiteral("onboardingStep"), v); }
    qint64 onboardingMainStep() const { return integer(QStringLiteral("onboardingMainStep")); }
    void setOnboardingMainStep(qint64 v) { setInteger(QStringLiteral("onboardingMainStep"), v); }
    qint64 onboardingReportStep() const { return integer(QStringLiteral("onboardingReportStep")); }
    void setOnboardingReportStep(qint64 v) { setInteger(QStringLiteral("onboardingReportStep"), v); }
    bool onboardingBookmarkletFlash() const { return flag(QStringLiteral("onboardingBookmarkletFlash"), false); }
    void setOnboardingBookmarkletFlash(bool v) { setFlag(QStringLiteral("onboardingBookmarkletFlash"), v); }
    bool tourSkipHintVisible() const { return flag(QStringLiteral("tourSkipHintVisible"), false); }
    void setTourSkipHintVisible(bool v) { setFlag(QStringLiteral("tourSkipHintVisible"), v); }

    // Proxies (n is 1 to 3)
    QString proxyPreset(int n) const;
    void setProxyPreset(int n, const QString &v) { setText(QStringLiteral("proxyPreset%1").arg(n), v); }

    // Attribution templates per media type (social, film, tv, game, music, stock, other);
    // an empty result means the built-in standard template.
    QString attributionFormat(const QString &type) const { return text(QStringLiteral("attributionFormat.") + type); }
    void setAttributionFormat(const QString &type, const QString &v) { setText(QStringLiteral("attributionFormat.") + type, v); }

    // Counters
    qint64 reportsAnalyzed() const { return integer(QStringLiteral("reportsAnalyzed")); }
    void setReportsAnalyzed(qint64 v) { setInteger(QStringLiteral("reportsAnalyzed"), v); }
    qint64 appLaunchCount() const { return integer(QStringLiteral("appLaunchCount")); }
    void setAppLaunchCount(qint64 v) { setInteger(QStringLiteral("appLaunchCount"), v); }
    bool autoUpdateReminderDismissedOnLaunch(qint64 n) const
    {
        return flag(QStringLiteral("autoUpdateReminderDismissedOnLaunch_%1").arg(n), false);
    }
    void setAutoUpdateReminderDismissedOnLaunch(qint64 n, bool v)
    {
        setFlag(QStringLiteral("autoUpdateReminderDismissedOnLaunch_%1").arg(n), v);
    }

    // Help hand-over
    bool helpOpenedFromError() const { return flag(QStringLiteral("helpOpenedFromError"), false); }
    void setHelpOpenedFromError(bool v) { setFlag(QStringLiteral("helpOpenedFromError"), v); }
    QString helpScrollAnchor() const { return text(QStringLiteral("helpScrollAnchor")); }
    void setHelpScrollAnchor(const QString &v) { setText(QStringLiteral("helpScrollAnchor"), v); }

    // Windows
    qint64 settingsSelectedTab() const { return integer(QStringLiteral("settingsSelectedTab")); }
    void setSettingsSelectedTab(qint64 v) { setInteger(QStringLiteral("settingsSelectedTab"), v); }
    bool originalFootageShowMoreByDefault() const { return flag(QStringLiteral("originalFootageShowMoreByDefault"), false); }
    void setOriginalFootageShowMoreByDefault(bool v) { setFlag(QStringLiteral("originalFootageShowMoreByDefault"), v); }
    bool showCleanExportInMenu() const { return flag(QStringLiteral("showCleanExportInMenu"), false); }
    void setShowCleanExportInMenu(bool v) { setFlag(QStringLiteral("showCleanExportInMenu"), v); }
    bool autoYouTubeLookupEnabled() const { return flag(QStringLiteral("autoYouTubeLookupEnabled"), true); }
    void setAutoYouTubeLookupEnabled(bool v) { setFlag(QStringLiteral("autoYouTubeLookupEnabled"), v); }
    bool autoYouTubeLookupAsked() const { return flag(QStringLiteral("autoYouTubeLookupAsked"), false); }
    void setAutoYouTubeLookupAsked(bool v) { setFlag(QStringLiteral("autoYouTubeLookupAsked"), v); }

    // Diagnostics
    bool diagnosticsIncludeExtraDetails() const { return flag(QStringLiteral("diagnosticsIncludeExtraDetails"), false); }
    void setDiagnosticsIncludeExtraDetails(bool v) { setFlag(QStringLiteral("diagnosticsIncludeExtraDetails"), v); }

    // Tools: the last version each tool reported ("yt-dlp", "ffmpeg")
    QString cachedToolVersion(const QString &tool) const { return text(QStringLiteral("cached_%1_version").arg(tool)); }
    void setCachedToolVersion(const QString &tool, const QString &v) { setText(QStringLiteral("cached_%1_version").arg(tool), v); }

    // One-time library migrations: each flag is stored before its migration touches a file.
    bool defaultLibraryMigrated() const { return flag(QStringLiteral("defaultLibraryMigrated"), false); }
    void setDefaultLibraryMigrated(bool v) { setFlag(QStringLiteral("defaultLibraryMigrated"), v); }
    bool rootToLibraryMigrated() const { return flag(QStringLiteral("rootToLibraryMigrated"), false); }
    void setRootToLibraryMigrated(bool v) { setFlag(QStringLiteral("rootToLibraryMigrated"), v); }
    bool fileNamesMigrated() const { return flag(QStringLiteral("fileNamesMigrated"), false); }
    void setFileNamesMigrated(bool v) { setFlag(QStringLiteral("fileNamesMigrated"), v); }

    // The application updater's automatic checks (only read while an updater is configured)
    bool automaticallyChecksForUpdates() const { return flag(QStringLiteral("automaticallyChecksForUpdates"), false); }
    void setAutomaticallyChecksForUpdates(bool v) { setFlag(QStringLiteral("automaticallyChecksForUpdates"), v); }

Q_SIGNALS:
    void changed(const QString &key);

private:
    Defaults();
    static QString standardFile();

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
