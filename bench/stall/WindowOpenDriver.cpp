// Build: g++ -std=c++20 -O2 -fPIC -shared -o windowopen.so WindowOpenDriver.cpp $(pkg-config --cflags --libs Qt6Widgets)
// Use:   STALL_OUT=stalls.txt LD_PRELOAD="stallprobe.so windowopen.so" corvantis
// Opens, as a new user would and through the widgets only, each window and tab that the program
// builds on demand: the history window (from the main window's button), its source report tab
// and back, the settings (from the menu) and their library pane, and the library statistics (from
// that pane); then closes each window and opens it again. Before each action it appends
// "mark <monotonic ms> <action>" to $STALL_OUT, and waits long enough for whatever the action
// started to settle, so that the stall probe's gaps until the next mark are the action's
// (bench/window_open_bench.sh reads them). Quits when done.
#include "DriverSteps.h"

#include <QAbstractButton>
#include <QAction>
#include <QTabBar>
#include <QWidget>

#include <string>

namespace {

QAbstractButton *button(const std::function<bool(QAbstractButton *)> &wanted, bool visibleOnly = true)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *b = qobject_cast<QAbstractButton *>(widget); b && (b->isVisible() || !visibleOnly) && wanted(b))
            return b;
    }
    return nullptr;
}

void clickNamed(const char *objectName, bool visibleOnly = true)
{
    if (QAbstractButton *b = button([&](QAbstractButton *b) { return b->objectName() == QLatin1String(objectName); },
                                    visibleOnly))
        b->click();
    else
        std::fprintf(stderr, "windowopen: no button %s\n", objectName);
}

void clickText(const char *text)
{
    if (QAbstractButton *b = button([&](QAbstractButton *b) { return b->text() == QLatin1String(text); }))
        b->click();
    else
        std::fprintf(stderr, "windowopen: no button %s\n", text);
}

void openSettings()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        for (QAction *action : w->findChildren<QAction *>())
            if (action->text() == QLatin1String("Settings...")) {
                action->trigger();
                return;
            }
    std::fprintf(stderr, "windowopen: no settings action\n");
}

// Turns the visible tab bar that has a tab labelled `text` to it.
void chooseTab(const char *text)
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *bar = qobject_cast<QTabBar *>(widget); bar && bar->isVisible())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == QLatin1String(text)) {
                    bar->setCurrentIndex(i);
                    return;
                }
    std::fprintf(stderr, "windowopen: no tab %s\n", text);
}

// Closes the top-level window whose title starts with `title`.
void closeWindow(const char *title)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith(QLatin1String(title))) {
            w->close();
            return;
        }
    std::fprintf(stderr, "windowopen: no window %s\n", title);
}

void setUp()
{
    if (!std::getenv("STALL_OUT"))
        return;
    const int settle = std::getenv("WINDOW_SETTLE_MS") ? std::atoi(std::getenv("WINDOW_SETTLE_MS")) : 4000;
    // The start-up's own work (the history's read, the launch tasks) is done by the first step.
    const int startUp = std::getenv("WINDOW_START_MS") ? std::atoi(std::getenv("WINDOW_START_MS")) : 12000;
    for (const char *round : {"", "-again"}) {
        const std::string r(round);
        const auto name = [r](const char *what) { return strdup((what + r).c_str()); };
        g_steps.push_back({r.empty() ? startUp : settle, name("history"), [] { clickNamed("historyButton"); }});
        g_steps.push_back({settle, name("report-tab"), [] { clickText("source report"); }});
        g_steps.push_back({settle, name("history-tab"), [] { clickText("history"); }});
        g_steps.push_back({settle, name("close-history"), [] { closeWindow("history & reports"); }});
        g_steps.push_back({settle, name("settings"), [] { openSettings(); }});
        g_steps.push_back({settle, name("settings-library"), [] { chooseTab("Library"); }});
        g_steps.push_back({settle, name("statistics"), [] { clickNamed("viewStats"); }});
        g_steps.push_back({settle, name("close-statistics"), [] { closeWindow("library stats"); }});
        g_steps.push_back({settle, name("close-settings"), [] { closeWindow("Settings"); }});
    }
    g_steps.push_back({settle, "idle", [] {}});
    QTimer::singleShot(0, qApp, [] { runNext(); });
}

__attribute__((constructor)) void early() { qAddPreRoutine(&setUp); }

} // namespace
