#pragma once

#include <future>
#include <thread>

// Loads the desktop's font configuration on a thread of its own, from before the platform's
// start-up, so the main window's first text finds it loaded: the load parses the configuration
// files and reads the font caches (several milliseconds), and the main thread meanwhile connects
// to the display. The configuration is the process's own, so what the thread loads is what Qt's
// font database then uses. Once the application object exists, the thread also fills Qt's font
// database and finds the fallback families of the program's two system fonts, which Qt keeps for
// every thread: the main window's first text then only makes its own font engines.
class FontConfigWarmUp final
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Called once the application object is made: Qt's part may begin after the configuration's
    // load.
    void applicationStarted();

    // Waits for the load, and for Qt's part when it was begun. Called before the first text is
    // measured: a load begun by the main thread while this one runs would be a second one, the
    // first thrown away.
    void wait();

private:
    // Whether Qt's part follows the load: told once, by applicationStarted() or by wait().
    void tell(bool qtsPart);

    std::promise<bool> m_told;
    bool m_toldYet = false;
    std::thread m_thread;
};
