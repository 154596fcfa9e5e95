#!/usr/bin/env bash
# Times packing on the benchmark corpora, with peak memory:
#   bench/pack.sh [ROUNDS] [cores]
# pack-zl of a 200 MiB text file at three levels, then repack of the 99,750-file archive and of
# the 400 MiB compressed one, each with nothing changed (a copy, after comparing every item) and
# with one file in a hundred changed; last, one changed 200 MiB compressed item packed on one
# core and on every core (DORVANE_THREADS caps the threads), whose outputs must be the same, and
# the speed-up (alone with `cores`). The median of ROUNDS (default 3) is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
only=${2:-}
# The cores alone need none of the other tools.
[ "$only" = cores ] || scripts/setup.sh --bench
scripts/build.sh release >/dev/null
cli=$PWD/build/release/dorvane-cli
corpus=$PWD/build/release/dorvane-bench-corpus
work=build/bench/pack

rm -rf "$work"
mkdir -p "$work"
for kind in small compressed single; do
  [ "$only" = cores ] || [ -d "build/bench/$kind" ] || "$corpus" "$kind" "build/bench/$kind" >/dev/null
done
big=build/bench/big-compressed-200
[ -d "$big" ] || "$corpus" big-compressed "$big" 200 >/dev/null

# measure NAME COMMAND...: the median time (also left in $median) and the largest peak RSS over
# the rounds.
measure() {
  local name=$1 times=() rss=0 i out
  shift
  for ((i = 0; i < rounds; i++)); do
    rm -f "$work/out"
    out=$(/usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1)
    times+=("${out% *}")
    ((${out#* } > rss)) && rss=${out#* }
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")
  printf '%-44s %8s s %8d MiB\n' "$name" "$median" $((rss / 1024))
}

if [ "$only" != cores ]; then
  "$cli" zl build/bench/single/single.zl "$work/text" >/dev/null
  for level in 1 6 9; do
    measure "pack-zl 200 MiB, level $level" "$cli" pack-zl --level "$level" "$work/text/single.zl" "$work/out"
  done
  for kind in small compressed; do
    "$cli" pkg "build/bench/$kind/corpus.pkg" "$work/$kind" >/dev/null
    measure "repack $kind, nothing changed" "$cli" repack "build/bench/$kind/corpus.pkg" "$work/$kind" "$work/out"
    # One file in a hundred gets a line more.
    find "$work/$kind" -type f | sort | awk 'NR % 100 == 0' | while read -r f; do
      echo "changed" >>"$f"
    done
    measure "repack $kind, 1 file in 100 changed" "$cli" repack "build/bench/$kind/corpus.pkg" "$work/$kind" "$work/out"
  done
fi

# One large compressed item changed near its start (the comparison stops there), at the default
# level: the run is its chunks' compression.
"$cli" pkg "$big/corpus.pkg" "$work/big" >/dev/null
printf 'X' | dd of="$work/big/big.bin" bs=1 seek=1000 conv=notrunc status=none
cores=$(nproc)
measure "repack 200 MiB item changed, 1 thread" \
  env DORVANE_THREADS=1 "$cli" repack "$big/corpus.pkg" "$work/big" "$work/one.pkg"
one=$median
measure "repack 200 MiB item changed, $cores threads" \
  env -u DORVANE_THREADS "$cli" repack "$big/corpus.pkg" "$work/big" "$work/all.pkg"
all=$median
cmp "$work/one.pkg" "$work/all.pkg"
echo "the same output on 1 and $cores threads; speed-up $(awk -v a="$one" -v b="$all" 'BEGIN { printf "%.2fx", a / b }')"
rm -rf "$work"
