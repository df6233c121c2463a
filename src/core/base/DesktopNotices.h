#pragma once

#include <QString>

#include <memory>

// What the core asks of the desktop when work finishes: a sound, a notice, and whether Corvantis
// is the active application. The core links no GUI library, so the application installs the
// real implementation at start-up; until then (and in tests) every call does nothing.
class DesktopNotices
{
public:
    virtual ~DesktopNotices() = default;

    // A short system sound by name ("Glass"); silently skipped where no audio device answers.
    virtual void playSound(const QString &name) { Q_UNUSED(name); }
    // A desktop notice; silently skipped where no notification server answers.
    virtual void showNotification(const QString &title, const QString &body) { Q_UNUSED(title); Q_UNUSED(body); }
    virtual bool applicationIsActive() const { return true; }

    static DesktopNotices &current();
    static void install(std::unique_ptr<DesktopNotices> notices);
};
