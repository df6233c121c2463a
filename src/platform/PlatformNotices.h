#pragma once

#include "core/base/DesktopNotices.h"

#include <QHash>
#include <QObject>

// Desktop notices on Linux: freedesktop notifications over the session bus, bundled WAV sounds
// played through the media module, and the GUI application's state. Every call returns at once; where
// no notification server or audio device answers, nothing happens.
class PlatformNotices final : public QObject, public DesktopNotices
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlatformNotices)

public:
    explicit PlatformNotices(QObject *parent = nullptr);
    ~PlatformNotices() override;

    void playSound(const QString &name) override;
    void showNotification(const QString &title, const QString &body) override;
    bool applicationIsActive() const override;

private:
    QHash<QString, QObject *> m_sounds; // made by MediaModule::createSound()
};
