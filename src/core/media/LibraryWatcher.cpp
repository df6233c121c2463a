#include "LibraryWatcher.h"

#include <QCoreApplication>
#include <QThread>

LibraryWatcher &LibraryWatcher::shared()
{
    static LibraryWatcher *instance = [] {
        auto *watcher = new LibraryWatcher;
        // Whoever asks first, the watcher belongs to the main thread, where it publishes.
        if (QCoreApplication *app = QCoreApplication::instance())
            watcher->moveToThread(app->thread());
        return watcher;
    }();
    return *instance;
}

LibraryWatcher::LibraryWatcher() = default;

void LibraryWatcher::scan()
{
    Q_EMIT scanRequested();
    // The folder watch does not exist yet, so no folder is ever watched and there is nothing to
    // scan or publish.
}
