#pragma once

#include <thread>

// Loads the desktop's font configuration on a thread of its own, from before the platform's
// start-up, so the main window's first text finds it loaded: the load parses the configuration
// files and reads the font caches (several milliseconds), and the main thread meanwhile connects
// to the display. The configuration is the process's own, so what the thread loads is what Qt's
// font database then uses; the thread touches nothing of Qt.
class FontConfigWarmUp final
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Waits for the load. Called before the first text is measured: a load begun by the main
    // thread while this one runs would be a second one, the first thrown away.
    void wait();

private:
    std::thread m_thread;
};
