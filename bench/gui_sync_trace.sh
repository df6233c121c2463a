#!/usr/bin/env bash
# Which disk syncs (fsync, fdatasync) the GUI thread makes itself: Corvantis is started under
# strace on a first launch (fresh home, empty library) and driven through the window-opening steps
# of bench/stall/WindowOpenDriver.cpp (the settings and their Library tab among them); every sync
# is listed with the file it syncs and the thread that made it. A sync on the GUI thread holds
# every turn of its event loop for as long as the disk takes.
#
#   STALL_PROBE=/path/stallprobe.so bash bench/gui_sync_trace.sh BUILD_DIR
# TRACE_OTHER=PROGRAM traces another build of Corvantis after it (an earlier commit's).
set -euo pipefail

build=$(cd "${1:?usage: gui_sync_trace.sh BUILD_DIR}" && pwd)
probe=${STALL_PROBE:?STALL_PROBE names the built stall probe}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh" 190

g++ -std=c++20 -O2 -fPIC -shared -o "$work/windowopen.so" "$here/stall/WindowOpenDriver.cpp" \
    $(pkg-config --cflags --libs Qt6Widgets)

trace() {
    local name=$1 program=$2 home="$work/home-$1"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run" "$home/Videos"
    chmod 700 "$home/run"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        XDG_RUNTIME_DIR="$home/run" XDG_VIDEOS_DIR="$home/Videos" STALL_OUT="$work/stalls-$name.txt" \
        WINDOW_START_MS=4000 WINDOW_SETTLE_MS=1500 LD_PRELOAD="$probe $work/windowopen.so" \
        timeout 300 strace -f -y -o "$work/strace-$name.txt" -e trace=execve,fsync,fdatasync "$program" >/dev/null 2>&1 || true
    # The GUI thread is the one that ran execve: its thread id is the process id.
    local main
    main=$(awk '/execve\(/ { print $1; exit }' "$work/strace-$name.txt")
    echo "== $name: syncs on the GUI thread (thread $main)"
    awk -v m="$main" '$1 == m && /sync\(/ { $1 = ""; print "  " $0 }' "$work/strace-$name.txt" \
        | sed -E 's/<[^>]*\/home-[^/]*\//<~\//; s/\([0-9]+</(</; s/#[0-9]+/#tmp/' | sort | uniq -c
    echo "== $name: syncs on other threads"
    awk -v m="$main" '$1 != m && /sync\(/ { $1 = ""; print "  " $0 }' "$work/strace-$name.txt" \
        | sed -E 's/<[^>]*\/home-[^/]*\//<~\//; s/\([0-9]+</(</; s/#[0-9]+/#tmp/' | sort | uniq -c
}

trace corvantis "$build/src/app/corvantis"
[ -z "${TRACE_OTHER:-}" ] || trace other "$TRACE_OTHER"
