#pragma once

#include "ui/shell/HistoryTab.h"

#include <QString>

#include <functional>
#include <optional>

// How each auxiliary window is opened: the application points these at its window controllers,
// which live in the window layers above this one; a test points them at what it watches.
struct WindowOpeners
{
    std::function<void()> settings;
    std::function<void(const std::optional<QString> &anchor)> help;
    // timelinePath: a timeline for the source report tab to analyse, empty for none.
    std::function<void(HistoryTab tab, const QString &timelinePath, bool fromDemo)> history;
    std::function<void()> closeHistory;
    std::function<void()> stats;
    std::function<void()> debug;
};
