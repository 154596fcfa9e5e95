#!/usr/bin/env bash
# Runs screen_reader.py against the window under a virtual display, with its own session bus
# and accessibility bus:  screen-reader-test.sh DORVANE SAMPLE_MAKER
# Its files live in a temporary folder of their own, outside the build tree that other tests scan.
set -euo pipefail
program=$1 maker=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/samples"
"$maker" "$work/samples"
# A display of our own; Xvfb picks a free number and says which.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 20 number <&3
# On the display, not offscreen as the other window tests are: an offscreen window is on no
# accessibility bus.
export DISPLAY=":$number" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A window manager gives the window the keyboard, as a desktop does.
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  sleep 0.5
  /usr/bin/python3 "$0" "$1" "$2" "$3"
  status=$?
  kill $launcher 2>/dev/null
  exit $status' "$here/screen_reader.py" "$program" "$work/samples" "$work"
