#!/usr/bin/env bash
# Installs what Corvantis needs, builds it, installs it for this user and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The compiler the tests build with (scripts/test.sh), so that what users run is what was tested.
CC=clang-14 CXX=clang++-14 cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target corvantis corvantis_icons
# The program, its desktop entry (the corvantis: address handler) and its icon, for this user.
cmake --install build --prefix "$HOME/.local" >/dev/null
if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$HOME/.local/share/applications" || true
fi
# Named the handler outright too: on a desktop without its own opener, xdg-open and GLib's opener
# (gio, and the browsers that hand links over through it) look the scheme up in mimeapps.list.
if command -v xdg-mime >/dev/null; then
    xdg-mime default corvantis.desktop x-scheme-handler/corvantis || true
fi
exec ./build/src/app/corvantis "$@"
