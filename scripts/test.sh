#!/usr/bin/env bash
# Installs what Corvantis needs, builds it and runs every test (unit, widget, app and end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
# Widget tests draw offscreen; the few that need a real X server start their own Xvfb.
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
