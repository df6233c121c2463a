#!/usr/bin/env bash
# Builds the core library and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANTIS_SANITIZE=ON -DCORVANTIS_CORE_ONLY=ON
cmake --build build-asan -j "$jobs" --target core_tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L core --timeout 300
