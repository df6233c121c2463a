#!/usr/bin/env bash
# Installs every Debian package Corvantis needs to build, run and test.
# Packages already present are skipped, so a second run costs almost nothing.
set -euo pipefail

build=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-multimedia-dev qt6-charts-dev
       libqt6opengl6-dev libxkbcommon-dev qt6-svg-dev qt6-webengine-dev libexiv2-dev
       libtag1-dev libssl-dev libfontconfig-dev libgtest-dev libgmock-dev libbenchmark-dev)
run=(ffmpeg yt-dlp qt6-image-formats-plugins gstreamer1.0-plugins-base
     gstreamer1.0-plugins-good gstreamer1.0-libav plocate)
test=(xvfb xauth xdotool python3 hyperfine openssl libxml2-utils lua5.4 dbus-daemon xdg-utils libglib2.0-bin)
# The test build and the fuzz targets: clang with its sanitizer and libFuzzer runtimes.
check=(clang-14 libclang-rt-14-dev)
# Builds: a compiler cache (a second build of the same sources is mostly cache hits) and a fast linker.
faster=(ccache mold)

missing=()
for p in "${build[@]}" "${run[@]}" "${test[@]}" "${check[@]}" "${faster[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
