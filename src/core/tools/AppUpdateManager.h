#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

class Defaults;
class UpdaterController;

// What the window shows when updates are asked for but the build has no updater settings.
struct UpdateConfigurationAlert
{
    QString title;       // "app updates not ready"
    QString text;        // the notice, a blank line and the two setup steps
    QString buttonTitle; // "ok"
};
Q_DECLARE_METATYPE(UpdateConfigurationAlert)

// Owns the application's updater. The controller exists only when the build names an update feed
// and its signing key, from the moment the application hands in its settings; otherwise
// statusMessage holds the not-configured notice and every check asks the window to show the
// configuration alert. GUI thread only.
class AppUpdateManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppUpdateManager)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)

public:
    static AppUpdateManager &shared();

    // The settings the updater keeps its choices in; they must outlive the manager's use. Makes
    // the controller when the build has usable updater settings; a second call changes nothing.
    void useSettings(Defaults &settings);

    QString statusMessage() const { return m_statusMessage; }
    // Null until useSettings(), and always when the build has no usable updater settings.
    UpdaterController *updaterController() const { return m_controller; }
    // What the settings pane's automatic-check toggle shows: off without a controller.
    bool automaticallyChecksForUpdates() const;
    // Changes the setting only when there is a controller.
    void setAutomaticallyChecksForUpdates(bool on);

    void checkForUpdates();

    // Both settings non-empty after trimming and neither still the template's placeholder.
    static bool hasRequiredConfig(const QString &feedUrl, const QString &publicKey);
    static QString notConfiguredNotice();
    static UpdateConfigurationAlert configurationAlert(const QString &message);

Q_SIGNALS:
    void statusMessageChanged(const QString &message);
    // The window shows it as a sheet of its key window, or as a modal alert without one.
    void configurationAlertRequested(const UpdateConfigurationAlert &alert);

private:
    AppUpdateManager();
    void setStatusMessage(const QString &message);

    QString m_statusMessage;
    UpdaterController *m_controller = nullptr;
};
