#!/usr/bin/env bash
# Opening windows and tabs: the longest turn of the GUI thread while Corvantis builds each window
# or tab a user opens on demand (the history window, its source report tab and back, the settings
# and their library pane, the library statistics), the first time and again after it was closed.
# The program is driven through its widgets by bench/stall/WindowOpenDriver.cpp while the stall
# probe (STALL_PROBE: the LD_PRELOAD library built from the shared tools' stallprobe.cpp) times
# every gap of the GUI thread's event loop; "own" time is a gap less the thread's run-queue wait,
# so a loaded machine charges less of its own delay to the program; beside it, the most on-CPU time
# of one turn of the action, which a loaded machine moves even less. The library holds the log of
# BenchLog.h with CORVANTIS_BENCH_ROWS rows (100,000 by default; "empty" for none), each run in a
# fresh home.
# Target: no turn of an opening over 16 ms of own time.
#
#   STALL_PROBE=/path/stallprobe.so bash bench/window_open_bench.sh BUILD_DIR [RUNS]
# WINDOWS_OTHER=PROGRAM drives another build of Corvantis in the same runs, alternating with this
# one (an earlier commit's, for a before-and-after table). WINDOW_KEEP=FOLDER keeps each run's
# marks and gaps there, for a look at every turn of an action.
set -euo pipefail

build=$(cd "${1:?usage: window_open_bench.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
probe=${STALL_PROBE:?STALL_PROBE names the built stall probe}
rows=${CORVANTIS_BENCH_ROWS:-100000}
app="$build/src/app/corvantis"
other=${WINDOWS_OTHER:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh" 170

g++ -std=c++20 -O2 -fPIC -shared -o "$work/windowopen.so" "$here/stall/WindowOpenDriver.cpp" \
    $(pkg-config --cflags --libs Qt6Widgets)
[ "$rows" = empty ] || "$build/bench/startup/StartupLog" "$work/log.csv" "$rows"

programs=("$app" ${other:+"$other"})
names=(corvantis ${other:+other})
for i in $(seq "$runs"); do
    for k in $(seq 0 $(( ${#programs[@]} - 1 ))); do
        j=$(( (k + i) % ${#programs[@]} ))
        home="$work/home"
        rm -rf "$home"
        mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run" "$home/Videos/Corvantis/_library"
        chmod 700 "$home/run"
        [ -f "$work/log.csv" ] && cp "$work/log.csv" "$home/Videos/Corvantis/_library/Corvantis_downloads.csv"
        out="$work/stalls-${names[$j]}-$i.txt"
        HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
            XDG_RUNTIME_DIR="$home/run" XDG_VIDEOS_DIR="$home/Videos" STALL_OUT="$out" STALL_MIN_MS=0 \
            LD_PRELOAD="$probe $work/windowopen.so" timeout 300 "${programs[$j]}" >/dev/null 2>&1 || true
        [ -n "${WINDOW_KEEP:-}" ] && mkdir -p "$WINDOW_KEEP" && cp "$out" "$WINDOW_KEEP/"
        echo "run $i: ${names[$j]} done" >&2
    done
done

python3 - "$here/stall" "$rows" "$work"/stalls-*.txt <<'PY'
import collections, os, re, statistics, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv.pop(1))
import stalls
rows = sys.argv[1]
worst = collections.defaultdict(list)   # (program, action) -> longest own turn of each run
oncpu = collections.defaultdict(list)   # (program, action) -> longest turn's main-thread CPU time
turns = collections.defaultdict(list)   # (program, action) -> turns over 16 ms in each run
actions = []
for path in sys.argv[2:]:
    program = re.match(r"stalls-(.+)-\d+\.txt", os.path.basename(path)).group(1)
    marks, gaps = stalls.read(path)
    for k, (at, action) in enumerate(marks):
        if action == "end":
            continue
        if action not in actions:
            actions.append(action)
        until = marks[k + 1][0] if k + 1 < len(marks) else float("inf")
        own = [gap - wait for end, gap, cpu, wait in gaps if at < end <= until]
        worst[program, action].append(max(own, default=0.0))
        oncpu[program, action].append(max((cpu for end, gap, cpu, wait in gaps if at < end <= until), default=0.0))
        turns[program, action].append(sum(o > 16 for o in own))
programs = [p for p in ("corvantis", "other") if any(k[0] == p for k in worst)]
print(f"\nlibrary: {rows} rows; longest own turn of the GUI thread (ms), median of the runs [worst run];"
      " cpu: the most CPU time the GUI thread spent in one turn, median")
print(f"{'action':22s}" + "".join(f"{p:>34s}" for p in programs))
for action in actions:
    cells = []
    for p in programs:
        values = worst[p, action]
        cells.append(f"{statistics.median(values):10.1f} [{max(values):6.1f}] >16:{statistics.median(turns[p, action]):3.0f}"
                     f" cpu:{statistics.median(oncpu[p, action]):5.1f}" if values else " " * 34)
    print(f"{action:22s}" + "".join(f"{c:>34s}" for c in cells))
print("target: every opening's longest turn under 16 ms (>16: turns over 16 ms in the action, median). On a"
      " loaded machine the CPU column moves less from run to run than the own time.")
PY
