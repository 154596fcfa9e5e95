#!/usr/bin/env bash
# Inflates the same chunks with the Linux build and with the Windows build under Wine, and prints
# both speeds and the ratio Windows / Linux (the target: at least 0.9; exits with 1 below it):
#   bench/inflate.sh [ROUNDS] [SEED]
# Both programs make the same corpus from SEED (default 1) and pack it with our own deflater;
# the packed blocks' digests must be the same on both systems, or it exits with 1. The medians of
# ROUNDS (default 10) rounds are compared.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-10}
seed=${2:-1}
scripts/setup.sh --windows
scripts/build.sh release dorvane-inflate-bench >/dev/null
scripts/build.sh windows dorvane-inflate-bench >/dev/null
export WINEDEBUG=-all WINEPREFIX=$PWD/build/bench/wine
# A new prefix is made once, its set-up's messages kept out of the figures.
[ -f "$WINEPREFIX/system.reg" ] || { mkdir -p "$WINEPREFIX" && wineboot --init >/dev/null 2>&1; }

linux=$(build/release/dorvane-inflate-bench "$rounds" "$seed")
windows=$(wine build/windows/dorvane-inflate-bench.exe "$rounds" "$seed" | tr -d '\r')
echo "== Linux"
echo "$linux"
echo "== Windows (Wine)"
echo "$windows"

digest() { sed -n 's/^packed: //p' <<<"$1"; }
speed() { sed -n 's/^inflate: \([0-9.]*\) .*/\1/p' <<<"$1"; }
if [ "$(digest "$linux")" != "$(digest "$windows")" ]; then
  echo "== the systems packed the chunks to different bytes" >&2
  exit 1
fi
echo "== packed blocks: the same bytes on both systems"
awk -v l="$(speed "$linux")" -v w="$(speed "$windows")" 'BEGIN {
  r = w / l
  printf "== inflate: Linux %.1f MiB/s, Windows %.1f MiB/s, Windows / Linux %.2f (target >= 0.9)\n", l, w, r
  exit r >= 0.9 ? 0 : 1
}'
