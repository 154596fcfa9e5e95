#!/usr/bin/env bash
# Times packing on the benchmark corpora, with peak memory:
#   bench/pack.sh [ROUNDS]
# pack-zl of a 200 MiB text file at three levels, then repack of the 99,750-file archive and of
# the 400 MiB compressed one, each with nothing changed (a copy, after comparing every item) and
# with one file in a hundred changed. The median of ROUNDS (default 3) is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
scripts/setup.sh --bench
scripts/build.sh release >/dev/null
cli=$PWD/build/release/dorvane-cli
corpus=$PWD/build/release/dorvane-bench-corpus
work=build/bench/pack
rm -rf "$work"
mkdir -p "$work"
for kind in small compressed single; do
  [ -d "build/bench/$kind" ] || "$corpus" "$kind" "build/bench/$kind" >/dev/null
done

# measure NAME COMMAND...: the median time and the largest peak RSS over the rounds.
measure() {
  local name=$1 times=() rss=0 i out
  shift
  for ((i = 0; i < rounds; i++)); do
    rm -f "$work/out"
    out=$(/usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1)
    times+=("${out% *}")
    ((${out#* } > rss)) && rss=${out#* }
  done
  printf '%-44s %8s s %8d MiB\n' "$name" \
    "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")" $((rss / 1024))
}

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
rm -rf "$work"
