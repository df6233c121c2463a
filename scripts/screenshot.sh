#!/usr/bin/env bash
# Starts a program on a private Xvfb display and saves a screenshot after a few seconds:
#   scripts/screenshot.sh out.png [seconds] -- program args...
set -euo pipefail
out=$1; shift
wait_s=3
if [ "${1:-}" != "--" ]; then wait_s=$1; shift; fi
shift # the --
display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$app_pid" "$xvfb_pid" 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@" &
app_pid=$!
sleep "$wait_s"
ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i "$display" -frames:v 1 "$out"
echo "saved $out"
