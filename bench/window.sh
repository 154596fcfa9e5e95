#!/usr/bin/env bash
# The window against the command line on the same archive of 99,750 small items (the "small"
# corpus), several rounds alternating the two, each into a fresh folder, then the contents pane:
#   bench/window.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
scripts/setup.sh
scripts/build.sh release
work=build/bench
[ -f "$work/small/corpus.pkg" ] || build/release/dorvane-bench-corpus small "$work/small"
archive=$work/small/corpus.pkg
out=$work/window-out
for round in $(seq "$rounds"); do
  rm -rf "$out"
  start=$(date +%s.%N)
  build/release/dorvane-cli pkg "$archive" "$out" > /dev/null
  end=$(date +%s.%N)
  cli=$(echo "$end - $start" | bc)
  rm -rf "$out"
  window=$(QT_QPA_PLATFORM=offscreen build/release/dorvane-window-bench "$archive" "$out")
  rm -rf "$out"
  echo "round $round: dorvane-cli ${cli} s; window ${window}"
done
# The contents pane on the same archive: taken, filtered and cleared.
QT_QPA_PLATFORM=offscreen build/release/dorvane-window-bench --contents "$archive" 5
