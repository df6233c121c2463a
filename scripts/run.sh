#!/usr/bin/env bash
# Installs what Corvantis needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target corvantis
exec ./build/src/app/corvantis "$@"
