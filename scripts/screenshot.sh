#!/usr/bin/env bash
# Starts the window under a virtual X display and saves a screenshot of it, for looking at the
# layout: scripts/screenshot.sh [OUT.png]. With --run, it first presses "Распаковать" on the
# sample archive and shoots the window with its log and the completion message.
set -euo pipefail
cd "$(dirname "$0")/.."
run=no
if [ "${1:-}" = "--run" ]; then run=yes; shift; fi
out=$(realpath -m "${1:-build/screenshot.png}")
scripts/setup.sh --screenshot
scripts/build.sh release
mkdir -p build/run
build/release/dorvane-make-samples build/run
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
trap 'kill $prog $xvfb 2>/dev/null || true' EXIT
sleep 1
(cd build/run && DISPLAY=$display ../release/dorvane) &
prog=$!
sleep "${SCREENSHOT_DELAY:-2}"
if [ "$run" = yes ]; then
  window=$(DISPLAY=$display xdotool search --name "PKG" | head -n 1)
  DISPLAY=$display xdotool mousemove --window "$window" 600 80 click 1 # the unpack button
  sleep 1
fi
DISPLAY=$display import -window root "$out"
echo "screenshot: $out"
