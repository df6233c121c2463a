#pragma once

#include "ui/shell/WindowOpeners.h"

#include <QObject>
#include <QStringList>

// How one window opens another: the application makes one and hands it to every window through
// their services, so no window reaches another's controller or posts on the app bus to move it.
// Requests to a window already open (its tab, its list's filter) are signals that the open window
// follows while it exists and that nothing else hears. GUI thread.
class WindowNavigator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowNavigator)

public:
    explicit WindowNavigator(WindowOpeners openers, QObject *parent = nullptr);

    // Was the notification "CorvantisOpenSettings".
    void showSettings();
    // anchor: a help section to scroll to; none fronts an open help window as it is.
    void showHelp(const std::optional<QString> &anchor = std::nullopt);
    void showHistory(HistoryTab tab, const QString &timelinePath = QString(), bool fromDemo = false);
    void closeHistory();
    void showStats();
    void showDebug();

    // Was the notification "CorvantisSwitchToHistoryTab": an open history and reports window
    // shows its history tab.
    void switchToHistoryTab();
    // Was the notification "CorvantisFilterHistoryToSources": a history list on screen shows only
    // these sources.
    void filterHistoryToSources(const QStringList &videoIds, const QStringList &filenames);

Q_SIGNALS:
    void historyTabRequested();
    void historySourceFilterRequested(const QStringList &videoIds, const QStringList &filenames);

private:
    WindowOpeners m_openers;
};
