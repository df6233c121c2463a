#pragma once

#include <QObject>
#include <QString>

class Defaults;

// The application's updater, present only when the build carries an update feed and the key that
// signs it. It never downloads or runs an installer itself: a check is handed to whoever listens.
class UpdaterController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterController)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates
                   WRITE setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    // The automatic-check choice is kept in `settings`, which must outlive the controller.
    UpdaterController(const QString &feedUrl, const QString &publicKey, Defaults &settings,
                      QObject *parent = nullptr);

    QString feedUrl() const { return m_feedUrl; }
    QString publicKey() const { return m_publicKey; }

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    // A check the user asked for.
    void checkForUpdates();

Q_SIGNALS:
    void automaticallyChecksForUpdatesChanged(bool on);
    void checkRequested(const QString &feedUrl);

private:
    QString m_feedUrl;
    QString m_publicKey;
    Defaults &m_settings;
};
