#pragma once

// What the drivers of the stall benchmarks share: the marks they leave in $STALL_OUT and the
// steps they take one after another, each a while after the one before.
#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

double monoMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Appends "mark <monotonic ms> <action>" to $STALL_OUT.
void mark(const char *action)
{
    const char *path = std::getenv("STALL_OUT");
    if (!path)
        return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    char line[160];
    std::snprintf(line, sizeof line, "mark %.1f %s\n", monoMs(), action);
    (void)!write(fd, line, strlen(line));
    ::close(fd);
}

struct Step
{
    int afterMs;
    const char *action;
    std::function<void()> run;
};

std::vector<Step> g_steps;
size_t g_next = 0;

// Takes the next step after its wait, marked; quits after the last.
void runNext()
{
    if (g_next >= g_steps.size()) {
        mark("end");
        QApplication::quit();
        return;
    }
    const Step &step = g_steps[g_next++];
    QTimer::singleShot(step.afterMs, qApp, [&step] {
        mark(step.action);
        step.run();
        runNext();
    });
}

} // namespace
