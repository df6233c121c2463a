#!/usr/bin/env bash
# Installs what Corvantis needs, builds it and runs every test: unit, widget, application and
# end-to-end tests, and a short run of every fuzz target, all in one build made with clang's
# AddressSanitizer, UndefinedBehaviorSanitizer and leak detection (Qt's own leaks are suppressed
# in scripts/lsan.supp). The build folder is build-tests/ in the checkout; ccache, when installed,
# lets a second build of the same sources take its objects from the cache, from any clone.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
bash scripts/setup.sh
jobs=${CORVANTIS_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=${CORVANTIS_TEST_BUILD:-build-tests}

# Also while building: test discovery runs every test program once.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$source/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANTIS_SANITIZE=ON -DCORVANTIS_FUZZ=ON -DCORVANTIS_WERROR=ON
cmake --build "$build" -j "$jobs"
# Widget tests draw offscreen; the few that need a real X server start their own Xvfb.
# The web engine's own code frees some of its objects with a delete of another type when a page
# goes (inside the unsanitized engine library, never through our code): the tests that load pages
# in the engine run without that one check, and with every other.
# Half of a test's time is spent waiting (for child processes, servers and timers), and every wait
# has an event to wait for and a limit far above a loaded machine's: twice as many tests as there
# are cores keep the cores busy.
engine_pages=':(HTMLWebViewTest|BookmarkletHandOverTest)$'
tests_at_once=$((jobs * 2))
ctest --test-dir "$build" --output-on-failure -j "$tests_at_once" -E "$engine_pages" --timeout 600
ASAN_OPTIONS=$ASAN_OPTIONS:new_delete_type_mismatch=0 \
  ctest --test-dir "$build" --output-on-failure -j "$tests_at_once" -R "$engine_pages" --timeout 600
