#!/usr/bin/env bash
# Start-up: the time from exec to the main window's first map (the X server's MapNotify, seen by
# MapWatch), the processor time and the page faults taken by then, the resident memory at that moment and 3 s after
# it, of Corvantis against a minimal
# Qt Widgets program showing a 480x640 main window (bench/startup/MinimalWindow.cpp, same compiler,
# same flags). The programs alternate run by run on one Xvfb without a window manager; every run
# of any of them gets a fresh home (configuration, data, cache and runtime folders), so Corvantis
# starts as on a first launch and rebuilds whatever caches it keeps there. Corvantis's library
# holds nothing ("empty") or the log of BenchLog.h with the given number of rows; each size is
# timed in its own round, with the minimal program's runs of that round beside it.
# Targets: map time at most 1.5x the minimal program's with an empty library, 2x with a log;
# memory at the map at most 2x.
#
#   bash bench/startup_bench.sh BUILD_DIR [RUNS] [SIZES...]   (BUILD_DIR configured with -DCORVANTIS_BENCH=ON)
# SIZES are "empty" or row counts; by default CORVANTIS_BENCH_ROWS if set, else empty 10000 100000
# 1000000. STARTUP_OTHER=PROGRAM times another build of Corvantis in the same rounds (an earlier
# commit's, for a before-and-after table), with the same homes and logs. STARTUP_BUS=1 gives every
# program a private session bus, as a desktop has: without one, the first label of a window makes
# Qt's accessibility bridge try to start a bus, which forks the process (the minimal window does
# that only after its map).
set -euo pipefail

build=$(cd "${1:?usage: startup_bench.sh BUILD_DIR [RUNS] [SIZES...]}" && pwd)
runs=${2:-10}
shift $(( $# >= 2 ? 2 : $# ))
if (( $# )); then
    sizes=("$@")
elif [ -n "${CORVANTIS_BENCH_ROWS:-}" ]; then
    sizes=("$CORVANTIS_BENCH_ROWS")
else
    sizes=(empty 10000 100000 1000000)
fi
app="$build/src/app/corvantis"
minimal="$build/bench/startup/MinimalWindow"
watch="$build/bench/startup/MapWatch"
writer="$build/bench/startup/StartupLog"
other=${STARTUP_OTHER:-}
for program in "$app" "$minimal" "$watch" "$writer" ${other:+"$other"}; do
    [ -x "$program" ] || { echo "no $program: build with -DCORVANTIS_BENCH=ON" >&2; exit 2; }
done

work=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh" 90
if [ "${STARTUP_BUS:-}" = 1 ]; then
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) \
        || { echo "STARTUP_BUS=1: no dbus-daemon could be started" >&2; exit 2; }
    export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
    bus_pid=${bus##*$'\n'}
    trap 'kill "$bus_pid" 2>/dev/null || true; cleanup' EXIT
fi

# Prints "MAP_MS RSS_AT_MAP_KIB RSS_SETTLED_KIB CPU_MS_AT_MAP FAULTS_AT_MAP" for one start of the program in a fresh home.
start() {
    rm -rf "$work/home"
    mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" "$work/home/run"
    chmod 700 "$work/home/run"
    if [ "$1" != "$minimal" ] && [ -f "$work/log.csv" ]; then
        mkdir -p "$work/home/Videos/Corvantis/_library"
        cp "$work/log.csv" "$work/home/Videos/Corvantis/_library/Corvantis_downloads.csv"
    fi
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/home/run" XDG_VIDEOS_DIR="$work/home/Videos" \
        "$watch" 3000 "$1" 2>/dev/null
}

programs=("$minimal" "$app" ${other:+"$other"})
names=(minimal corvantis ${other:+other})
results="$work/results"
: >"$results"
for size in "${sizes[@]}"; do
    rm -f "$work/log.csv"
    [ "$size" = empty ] || "$writer" "$work/log.csv" "$size"
    for program in "${programs[@]}"; do start "$program" >/dev/null; done # into the page cache, untimed
    for i in $(seq "$runs"); do
        # The order turns each run, so that no program always follows another.
        line="run $i ($size):"
        for k in $(seq 0 $(( ${#programs[@]} - 1 ))); do
            j=$(( (k + i) % ${#programs[@]} ))
            figures=$(start "${programs[$j]}")
            echo "$size ${names[$j]} $figures" >>"$results"
            line+="  ${names[$j]} $figures"
        done
        echo "$line   (ms to map, KiB resident at the map and 3 s later, processor ms and page faults at the map)"
    done
done

python3 - "$results" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)
sizes = []
for line in open(sys.argv[1]):
    size, name, ms, at_map, settled, cpu, faults = line.split()
    if size not in sizes:
        sizes.append(size)
    runs[size, name].append((float(ms), int(at_map) / 1024, int(settled) / 1024, float(cpu), int(faults)))
names = [n for n in ("corvantis", "other") if any(k[1] == n for k in runs)]
def med(values, k):
    return statistics.median(v[k] for v in values)
print()
print(f"{'library':>9s} {'program':>10s} {'map ms':>8s} {'spread':>13s} {'x minimal':>9s} "
      f"{'CPU ms':>7s} {'x minimal':>9s} {'MiB at map':>10s} {'x minimal':>9s} {'MiB 3 s on':>10s} {'faults':>7s}")
for size in sizes:
    base = runs[size, "minimal"]
    for name in ["minimal"] + names:
        values = runs[size, name]
        ms = [v[0] for v in values]
        print(f"{size:>9s} {name:>10s} {med(values, 0):8.1f} {min(ms):6.1f}-{max(ms):6.1f} "
              f"{med(values, 0) / med(base, 0):9.2f} {med(values, 3):7.1f} {med(values, 3) / med(base, 3):9.2f} "
              f"{med(values, 1):10.1f} {med(values, 1) / med(base, 1):9.2f} "
              f"{med(values, 2):10.1f} {med(values, 4):7.0f}")
print("medians of", len(runs[sizes[0], "minimal"]), "runs; CPU ms: the processor time of the program's threads"
      " by the map, which a loaded machine moves less than the map time; faults: page faults by the map; targets: map time <= 1.5x minimal with an empty library,"
      " <= 2x with a log; memory at the map <= 2x")
PY
