// Starts a program and reports, in milliseconds, the time from its exec to the X server mapping
// its first top-level window (the MapNotify event, so nothing polls), the program's resident
// memory then and a while after that, the processor time its threads had taken by the map and the
// page faults they had taken, and ends it. On a shared machine the processor time moves far less
// with the load than the map time does, and the faults not at all; on a virtual machine, where a
// fault costs tens of microseconds, they are much of a start's time.
//
//   MapWatch SETTLE_MS PROGRAM [ARGUMENTS...]
//   prints "MAP_MS RSS_AT_MAP_KIB RSS_SETTLED_KIB CPU_MS_AT_MAP FAULTS_AT_MAP"
//
// Run it on an X server where nothing else maps windows (the benchmark starts its own Xvfb).

#include <xcb/xcb.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long residentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The time on a processor of the program's threads alive now, from the scheduler's own count
// (nanoseconds; the clock ticks of /proc/PID/stat are too coarse for a start-up).
double processorMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *folder = opendir(tasks.c_str());
    if (!folder)
        return -1;
    double total = 0;
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double ns = 0;
        if (schedstat >> ns)
            total += ns / 1e6;
    }
    closedir(folder);
    return total;
}

// Minor and major page faults of the whole process so far (fields 10 and 12 of /proc/PID/stat; the
// command name before them is in parentheses and may hold spaces).
long pageFaults(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    long minor = 0, major = 0, skipped = 0;
    char state = 0;
    // After the name: state, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt, majflt.
    if (std::sscanf(text.c_str() + end + 1, " %c %ld %ld %ld %ld %ld %ld %ld %ld %ld", &state, &skipped,
                    &skipped, &skipped, &skipped, &skipped, &skipped, &minor, &skipped, &major)
        != 10)
        return -1;
    return minor + major;
}

int fail(pid_t child, const char *what)
{
    std::fprintf(stderr, "MapWatch: %s\n", what);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: MapWatch SETTLE_MS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const int settleMs = std::atoi(argv[1]);
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return fail(0, "no X display");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Without a window manager, top-level windows are the root's children: their mapping reaches
    // whoever watches the root's substructure.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected = xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(connection, selected)) {
        std::free(error);
        return fail(0, "cannot watch the root window");
    }

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0)
        return fail(0, "cannot fork");

    double mapped = -1;
    pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (mapped < 0) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect && mapped < 0)
                mapped = nowMs() - start;
            std::free(event);
        }
        if (mapped >= 0)
            break;
        if (xcb_connection_has_error(connection))
            return fail(child, "the X connection broke");
        if (nowMs() - start > 60000)
            return fail(child, "no window mapped within 60 s");
        if (waitpid(child, nullptr, WNOHANG) == child)
            return fail(0, "the program ended before it mapped a window");
        poll(&watched, 1, 100);
    }

    const long rssAtMap = residentKib(child);
    const double processorAtMap = processorMs(child);
    const long faultsAtMap = pageFaults(child);
    usleep(useconds_t(settleMs) * 1000);
    const long rss = residentKib(child);
    kill(child, SIGTERM);
    for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) != child; ++i)
        usleep(50000);
    if (kill(child, 0) == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::printf("%.1f %ld %ld %.1f %ld\n", mapped, rssAtMap, rss, processorAtMap, faultsAtMap);
    xcb_disconnect(connection);
    return 0;
}
