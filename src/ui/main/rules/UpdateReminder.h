#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class Defaults;
class UpdaterController;

// The main window's reminder that automatic application updates are off: shown on every fifth
// launch unless the updater checks by itself or the reminder was dismissed during this launch.
// Decided once, when the window's state is made; turning automatic checks on elsewhere does not
// hide a reminder already shown. GUI thread only.
class UpdateReminder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateReminder)

public:
    // The reminder's rule. `autoChecks` is none without an updater controller (the test is then
    // skipped and the reminder can show).
    static bool shouldShow(qint64 launchCount, bool dismissedThisLaunch, std::optional<bool> autoChecks);

    // Reads the launch count, this launch's dismissal and the updater's setting. The controller
    // defaults to the application's (none when updates are not configured).
    explicit UpdateReminder(Defaults &settings, QObject *parent = nullptr);
    UpdateReminder(Defaults &settings, UpdaterController *controller, QObject *parent);

    bool isVisible() const { return m_visible; }

    // The reminder's three buttons; each one hides it for the rest of this launch.
    void checkNow();
    void turnOn();
    void dismiss();

Q_SIGNALS:
    void visibleChanged(bool visible);

private:
    Defaults &m_settings;
    QPointer<UpdaterController> m_controller;
    bool m_visible = false;
};
