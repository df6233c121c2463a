#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// What the settings window works with besides the window services: the adoption sheet that its
// Library pane opens, and the download queue's state. Handed by the application to the window
// controller, which hands it to each settings window it builds.
struct SettingsServices
{
    // Opens the batch adoption sheet for `files` over the window `over`.
    std::function<void(const QStringList &files, QWidget *over)> adoptFiles;
    // Whether a download (queue item or image) is running: the library folder does not move then.
    // Safe from any thread (the move asks again on its worker); none means never.
    std::function<bool()> downloadRunning;
};
