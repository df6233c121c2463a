#!/usr/bin/env bash
# The GUI thread's stalls at 100,000 rows: Corvantis, with HistoryLoadBench's log in its library,
# driven through one session (bench/stall/StallDriver.cpp: the history window opened, 56 search
# keystrokes, ten header sorts, four tab switches (each building the report tab or the history
# tab), a row appended to the log behind its back, the settings and then the library statistics
# opened) while the stall probe times every gap of the GUI thread's event loop (STALL_PROBE: the
# LD_PRELOAD library built from the shared tools' stallprobe.cpp). "Own" time is a gap less the
# thread's run-queue wait. Prints, per action, the gaps charged to it, and the most time on the
# CPU in one of them ("CPU").
# Targets: every keystroke, sort and tab switch under 16 ms of own time; nothing over 100 ms.
#
#   STALL_PROBE=/path/stallprobe.so bash bench/stall_bench.sh BUILD_DIR [RUNS]
# STALL_KEEP=FILE keeps the last run's raw gaps; STALL_WRAP="perf record -o F --" profiles the runs.
set -euo pipefail

build=$(cd "${1:?usage: stall_bench.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-1}
probe=${STALL_PROBE:?STALL_PROBE names the built stall probe}
app="$build/src/app/corvantis"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh" 150

g++ -std=c++20 -O2 -fPIC -shared -o "$work/stalldriver.so" "$here/stall/StallDriver.cpp" \
    $(pkg-config --cflags --libs Qt6Widgets)
"$build/bench/HistoryLoadBench" --write-log "$work/log.csv"

for i in $(seq "$runs"); do
    home="$work/home$i"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run" "$home/Videos/Corvantis/_library"
    chmod 700 "$home/run"
    cp "$work/log.csv" "$home/Videos/Corvantis/_library/Corvantis_downloads.csv"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        XDG_RUNTIME_DIR="$home/run" XDG_VIDEOS_DIR="$home/Videos" STALL_OUT="$work/stalls$i.txt" \
        STALL_LOG="$home/Videos/Corvantis/_library/Corvantis_downloads.csv" \
        LD_PRELOAD="$probe $work/stalldriver.so" timeout 300 ${STALL_WRAP:-} "$app" >/dev/null 2>&1 || true
    cp "$work/stalls$i.txt" "${STALL_KEEP:-/dev/null}" 2>/dev/null || true
done

python3 - "$here/stall" "$work"/stalls*.txt <<'PY'
import collections, statistics, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv.pop(1))
import stalls
worst = collections.defaultdict(list)   # action -> worst own gap of each occurrence
worstCpu = collections.defaultdict(float)  # action -> most time on the CPU within one gap
over16 = collections.Counter()
count = collections.Counter()
for path in sys.argv[1:]:
    marks, gaps = stalls.read(path)
    gaps = [(end, gap, wait, cpu) for end, gap, cpu, wait in gaps]
    for k, (at, action) in enumerate(marks):
        until = marks[k + 1][0] if k + 1 < len(marks) else float("inf")
        mine = [(gap - wait, cpu) for end, gap, wait, cpu in gaps if at < end <= until]
        w = max((own for own, cpu in mine), default=0.0)
        worst[action].append(w)
        worstCpu[action] = max([worstCpu[action]] + [cpu for own, cpu in mine])
        count[action] += 1
        over16[action] += w > 16
    first = [gap - wait for end, gap, wait, cpu in gaps if not marks or end <= marks[0][0]]
    worst["start-up (before the history)"].append(max(first[1:], default=0.0))
    count["start-up (before the history)"] += 1
# Own time also holds what the thread slept (a lock, a page read) and, on a shared virtual
# machine, what the host took: the most time on the CPU in one gap tells the work itself.
print(f"{'action':32s} {'n':>3s} {'median':>8s} {'worst':>8s} {'CPU':>7s} {'>16 ms':>7s}   (own ms: gap less run-queue wait)")
for action, values in worst.items():
    print(f"{action:32s} {count[action]:3d} {statistics.median(values):8.1f} {max(values):8.1f} "
          f"{worstCpu[action]:7.1f} {over16[action]:7d}")
PY
