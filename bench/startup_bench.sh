#!/usr/bin/env bash
# Start-up: the time from exec to the main window's first map (the X server's MapNotify, seen by
# MapWatch), and the resident memory 3 s after that, of Corvantis against a minimal Qt Widgets
# program showing a 480x640 main window (bench/startup/MinimalWindow.cpp, same compiler, same
# flags). The two alternate run by run on one Xvfb without a window manager; every run of either
# gets a fresh home (configuration, data, cache and runtime folders), so Corvantis starts as on a
# first launch and rebuilds whatever caches it keeps there. Corvantis's library holds the
# 100,000-row log of HistoryLoadBench, or nothing with LIBRARY "empty".
# Targets: map time at most 2x the minimal program's with the log, 1.5x with an empty library;
# memory at most 2x.
#
#   bash bench/startup_bench.sh BUILD_DIR [RUNS] [log|empty]    (BUILD_DIR configured with -DCORVANTIS_BENCH=ON)
set -euo pipefail

build=$(cd "${1:?usage: startup_bench.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-10}
library=${3:-log}
app="$build/src/app/corvantis"
minimal="$build/bench/startup/MinimalWindow"
watch="$build/bench/startup/MapWatch"
for program in "$app" "$minimal" "$watch" "$build/bench/HistoryLoadBench"; do
    [ -x "$program" ] || { echo "no $program: build with -DCORVANTIS_BENCH=ON" >&2; exit 2; }
done

work=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh" 90

"$build/bench/HistoryLoadBench" --write-log "$work/log.csv"

fresh_home() {
    rm -rf "$work/home"
    mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" "$work/home/run"
    chmod 700 "$work/home/run"
}

# Prints "MAP_MS RSS_KIB" for one start of the program in a fresh home.
start() {
    fresh_home
    if [ "$1" = "$app" ] && [ "$library" = log ]; then
        mkdir -p "$work/home/Videos/Corvantis/_library"
        cp "$work/log.csv" "$work/home/Videos/Corvantis/_library/Corvantis_downloads.csv"
    fi
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/home/run" XDG_VIDEOS_DIR="$work/home/Videos" \
        "$watch" 3000 "$1" 2>/dev/null
}

start "$minimal" >/dev/null && start "$app" >/dev/null # the program files into the page cache, untimed
app_runs=()
minimal_runs=()
for i in $(seq "$runs"); do
    # Which side goes first alternates too, so neither always follows the other.
    if (( i % 2 )); then
        minimal_runs+=("$(start "$minimal")")
        app_runs+=("$(start "$app")")
    else
        app_runs+=("$(start "$app")")
        minimal_runs+=("$(start "$minimal")")
    fi
    echo "run $i: corvantis ${app_runs[-1]}   minimal ${minimal_runs[-1]}   (ms to map, KiB resident)"
done

python3 - "$(printf '%s;' "${app_runs[@]}")" "$(printf '%s;' "${minimal_runs[@]}")" <<'PY'
import statistics, sys
def parse(text):
    pairs = [p.split() for p in text.split(';') if p.strip()]
    return [float(a) for a, _ in pairs], [int(b) / 1024 for _, b in pairs]
app_ms, app_mib = parse(sys.argv[1])
min_ms, min_mib = parse(sys.argv[2])
def line(name, values, unit):
    return (f"{name:10s} median {statistics.median(values):7.1f} {unit}  spread {min(values):.1f}-{max(values):.1f}"
            f"  (n={len(values)})")
print("exec to first map")
print(line("corvantis", app_ms, "ms"))
print(line("minimal", min_ms, "ms"))
print(f"ratio of medians {statistics.median(app_ms) / statistics.median(min_ms):.2f}  target <= 2 with the log, <= 1.5 with an empty library")
print("resident memory 3 s after the map")
print(line("corvantis", app_mib, "MiB"))
print(line("minimal", min_mib, "MiB"))
print(f"ratio of medians {statistics.median(app_mib) / statistics.median(min_mib):.2f}  target <= 2")
PY
