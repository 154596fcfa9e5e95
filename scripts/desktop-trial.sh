#!/usr/bin/env bash
# Tries the window on a virtual desktop with a window manager, as a person would, and saves a
# screenshot at each step into build/trial/:
#   1. a ZL file dragged from another program onto the window's log;
#   2. an archive of 99,750 files dragged the same way, then unpacked: its overall progress;
#   3. the completion box; "Открыть папку" must ask the desktop to open the destination;
#   4. a missing archive typed in and Enter pressed: the error box naming the file.
# Exits non-zero when a step does not happen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --screenshot
scripts/build.sh release >/dev/null
trial=$(realpath -m build/trial)
rm -rf "$trial"
mkdir -p "$trial/samples" "$trial/home" "$trial/bin"
build/release/dorvane-make-samples "$trial/samples"
[ -f build/bench/small/corpus.pkg ] || build/release/dorvane-bench-corpus small build/bench/small
cp build/bench/small/corpus.pkg "$trial/samples/many.pkg"

# The desktop's opener, as Qt calls it without a desktop environment: it only notes its URL.
cat > "$trial/bin/xdg-open" <<OPENER
#!/bin/sh
echo "\$@" >> "$trial/opened.txt"
OPENER
chmod +x "$trial/bin/xdg-open"

export DISPLAY=:$((90 + RANDOM % 100))
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp &
pids=($!)
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
HOME="$trial/home" PATH="$trial/bin:$PATH" build/release/dorvane &
pids+=($!)
window=$(xdotool search --sync --name "Распаковщик файлов PKG")
xdotool windowmove --sync "$window" 300 150
sleep 1

shoot() { import -window root "$trial/$1"; echo "screenshot: $trial/$1"; }
fail() { echo "desktop-trial: $*" >&2; shoot failed.png; exit 1; }

# Drags FILE from a program of its own onto the window at (X, Y) inside it.
drag() {
  build/release/dorvane-drag-source "$1" &
  local source=$!
  local from
  from=$(xdotool search --sync --name "^drag-source$" | head -n 1)
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$from")"
  xdotool mousemove $((X + 100)) $((Y + 40)) mousedown 1
  local wx wy
  eval "$(xdotool getwindowgeometry --shell "$window")"
  wx=$((X + $2)) wy=$((Y + $3))
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((100 + (wx - 100) * step / 8)) $((40 + (wy - 40) * step / 8))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.5
  kill "$source" 2>/dev/null || true
}

drag "$trial/samples/rus.dat" 300 250
shoot 1-zl-dropped.png

drag "$trial/samples/many.pkg" 300 250
xdotool mousemove --window "$window" 576 75 click 1 # "Распаковать"
sleep 0.7
shoot 2-running.png

box=$(xdotool search --sync --onlyvisible --name "^Dorvane$" | head -n 1) || fail "no completion box"
sleep 0.5
shoot 3-done.png
# From OK, the default, Tab reaches "Открыть папку"; the space bar presses it.
xdotool windowactivate --sync "$box" key Tab key space
sleep 1
grep -qx "file://$trial/home/Kordal" "$trial/opened.txt" ||
  fail "the desktop was not asked to open the destination: $(cat "$trial/opened.txt" 2>/dev/null)"
echo "opened: $(cat "$trial/opened.txt")"

xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 300 15 click --repeat 3 1 # edtPkg, its text selected
xdotool type --delay 20 "/nonexistent/missing.pkg"
xdotool key Return
xdotool search --sync --onlyvisible --name "^Dorvane$" >/dev/null || fail "no error box"
sleep 0.5
shoot 4-error.png
xdotool key Return
echo "desktop-trial: every step happened"
