#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QUrl;

class AppUpdateManager;
class Defaults;
class Library;

// The General tab's state and actions: the guided tour's last card and its end, the bookmarklet
// installer with its "opened!" label and its pulse, the application-update controls over the
// update service, and whether completion notices name the clip. The tour keys are followed as
// they change, so a write made by another window shows here at once; the label, the pulse and
// the completion banner are this pane's own and start off with it. GUI thread; owned by its view.
class GeneralPanePresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralPanePresenter)

public:
    GeneralPanePresenter(Defaults &defaults, Library &library, AppUpdateManager &updates, QObject *parent = nullptr);

    // The tour stands at its settings stop.
    bool tourCardShown() const;
    bool showCompletionBanner() const { return m_showCompletionBanner; }
    // The install button reads "opened!".
    bool bookmarkletOpened() const { return m_bookmarkletOpened; }
    // The install button and "try it now!" pulse.
    bool bookmarkletPulseOn() const { return m_bookmarkletPulseOn; }

    bool notificationShowTitle() const;
    void setNotificationShowTitle(bool on);

    // Off without an updater; a change is then dropped.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    QString updateStatus() const;
    void checkForUpdates();

    // Either tour button: the tour ends for every window, the demo rows leave the log, and the
    // completion banner shows for its time.
    void finishTour();
    // The install button: opens the page, reads "opened!" for its time and ends the pulse. Each
    // press schedules its own return of the label, so the first one decides.
    void installBookmarklet();
    // What opens a page (the desktop's handler by default); it calls `notOpened` when nothing
    // could.
    using PageOpener = std::function<void(const QUrl &page, std::function<void()> notOpened)>;
    void setPageOpener(PageOpener opener) { m_openPage = std::move(opener); }
    // Writes the installer page into the private temporary folder and opens it with `open`; the
    // open is asked also when the write fails (an earlier copy opens then). Without a private
    // folder nothing is written or opened. `notOpened` is handed the page's address.
    static void openBookmarkletInstaller(const PageOpener &open, std::function<void(const QUrl &page)> notOpened = {});

    // Test hook: how long "opened!" (3 s) and the completion banner (5 s) stay.
    void setDeadlines(std::chrono::milliseconds opened, std::chrono::milliseconds banner);

Q_SIGNALS:
    void changed();
    // No browser opened the installer page at `address`: the window names it.
    void bookmarkletNotOpened(const QString &address);

private:
    void setPulse(bool on);

    Defaults &m_defaults;
    Library &m_library;
    AppUpdateManager &m_updates;
    bool m_showCompletionBanner = false;
    bool m_bookmarkletOpened = false;
    bool m_bookmarkletPulseOn = false;
    std::chrono::milliseconds m_openedFor{3000};
    std::chrono::milliseconds m_bannerFor{5000};
    PageOpener m_openPage;
};
