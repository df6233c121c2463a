#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// What the settings window works with besides the window services: the windows of higher layers
// that its Library and Proxies panes open, and the download queue's state. Handed by the
// application to the window controller, which hands it to each settings window it builds.
struct SettingsServices
{
    // Opens the library statistics window, or brings it to the front.
    std::function<void()> showStats;
    // Opens the batch adoption sheet for `files` over the window `over`.
    std::function<void(const QStringList &files, QWidget *over)> adoptFiles;
    // Whether a download (queue item or image) is running: the library folder does not move then.
    // Safe from any thread (the move asks again on its worker); none means never.
    std::function<bool()> downloadRunning;
    // Opens the history & reports window on its history tab, or brings it to the front unchanged.
    std::function<void()> showHistory;
};
