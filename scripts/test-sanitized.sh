#!/usr/bin/env bash
# Builds Corvantis with clang's AddressSanitizer and UndefinedBehaviorSanitizer (and libFuzzer's
# coverage) in a folder outside the checkout, then runs under them the core, window and
# application tests (offscreen) with leak detection on, and each fuzz target for a short, fixed
# number of runs from its seed corpus. The end-to-end tests stay in scripts/test.sh: they spend
# their time in the real engine and media processor, which are not built here.
#
# CORVANTIS_SANITIZED_BUILD names the build folder; by default it is in $TMPDIR (or /tmp), one
# per checkout, so a clean clone stays clean and two checkouts never share a build.
set -euo pipefail
source="$(cd "$(dirname "$0")/.." && pwd)"
jobs=${CORVANTIS_JOBS:-$(nproc 2>/dev/null || echo 2)}
build="${CORVANTIS_SANITIZED_BUILD:-${TMPDIR:-/tmp}/corvantis-sanitized-$(printf '%s' "$source" | sha1sum | cut -c1-12)}"
case "$build/" in
  "$source"/*) echo "test-sanitized: the build folder must be outside $source" >&2; exit 1 ;;
esac

# Also while building: test discovery runs every test program once.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$source/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

CC=clang-14 CXX=clang++-14 cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANTIS_SANITIZE=ON -DCORVANTIS_FUZZ=ON
# Only what the run uses: the end-to-end tests would be a third of the build for nothing.
fuzz_targets=$(cd "$source/fuzz/corpus" && for t in *; do printf 'fuzz_%s ' "$t"; done)
cmake --build "$build" -j "$jobs" --target core_tests ui_tests app_tests corvantis $fuzz_targets
# The web engine's own code frees some of its objects with a delete of another type when a page
# goes (inside the unsanitized engine library, never through our code): the tests that load pages
# in the engine run without that one check, and with every other.
engine_pages='^(HTMLWebViewTest|BookmarkletHandOverTest)\.'
ctest --test-dir "$build" --output-on-failure -j "$jobs" -L '^(core|ui|app|fuzz)$' -E "$engine_pages" --timeout 600
ASAN_OPTIONS=$ASAN_OPTIONS:new_delete_type_mismatch=0 \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -L '^(core|ui|app|fuzz)$' -R "$engine_pages" --timeout 600
