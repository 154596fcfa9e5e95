#!/usr/bin/env bash
# Starts the window under a virtual X display and saves a screenshot of it, for looking at the
# layout: scripts/screenshot.sh [--run | --error] [OUT.png].
#   --run    presses "Распаковать" on the sample archive and shoots the window with its log,
#            its overall progress and the end-of-run box with the run's summary;
#   --error  does the same on an archive that is not there, for the error box naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=window
case "${1:-}" in
  --run) mode=run; shift ;;
  --error) mode=error; shift ;;
esac
out=$(realpath -m "${1:-build/screenshot.png}")
scripts/setup.sh --screenshot
scripts/build.sh release >/dev/null
mkdir -p build/run
build/release/dorvane-make-samples build/run
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
trap 'kill $prog $xvfb 2>/dev/null || true' EXIT
sleep 1
# The program's arguments, FILE DEST, point the window at the sample or at a missing archive.
args=()
[ "$mode" = run ] && args=(common.pkg Kordal-shot)
[ "$mode" = error ] && args=(missing.pkg Kordal-shot)
(cd build/run && rm -rf Kordal-shot && DISPLAY=$display ../release/dorvane "${args[@]}") &
prog=$!
window=$(DISPLAY=$display xdotool search --sync --onlyvisible --name "PKG" | head -n 1)
sleep "${SCREENSHOT_DELAY:-1}"
if [ "$mode" != window ]; then
  DISPLAY=$display xdotool mousemove --window "$window" 576 75 click 1 # the unpack button
  DISPLAY=$display xdotool search --sync --onlyvisible --name "^Dorvane$" >/dev/null
  sleep 0.5
fi
DISPLAY=$display import -window root "$out"
echo "screenshot: $out"
