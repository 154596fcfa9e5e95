#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan), makes their seed corpora, and runs
# each target:
#   fuzz/run.sh [SECONDS] [TARGET...]   for SECONDS each (60 by default); corpora grow in
#                                       build/fuzz/corpus/<target>
#   fuzz/run.sh --seeds [TARGET...]     over its seeds and a few hundred inputs made from them,
#                                       a few seconds each (for CI); no corpus is kept
# Crashes land in build/fuzz/artifacts/. A target that crashes, aborts or hangs fails the script,
# with its report shown.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds_only=0
if [ "${1:-}" = --seeds ]; then
  seeds_only=1
  shift
else
  seconds=${1:-60}
  shift || true
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(ArchiveFuzz RepackFuzz ZemtFuzz ZlFuzz)
for target in "${targets[@]}"; do
  case "$target" in
    ArchiveFuzz | RepackFuzz | ZemtFuzz | ZlFuzz) ;;
    *) echo "fuzz/run.sh: unknown target $target" >&2; exit 2 ;;
  esac
done
scripts/setup.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDORVANE_GUI=OFF -DDORVANE_TESTS=OFF -DDORVANE_FUZZ=ON >/dev/null
cmake --build build/fuzz --target "${targets[@]}" dorvane-fuzz-seeds
build/fuzz/fuzz/dorvane-fuzz-seeds build/fuzz/seeds
mkdir -p build/fuzz/artifacts
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
for target in "${targets[@]}"; do
  case "$target" in
    ArchiveFuzz | RepackFuzz) seeds=archive ;;
    ZemtFuzz) seeds=zemt ;;
    ZlFuzz) seeds=zl ;;
  esac
  if [ $seeds_only -eq 1 ]; then
    # The inputs found go to a folder thrown away, never into the seeds.
    corpus=$scratch/$target
    limits=(-runs=500 -max_total_time=20)
    echo "== $target over its seeds"
  else
    corpus=build/fuzz/corpus/$target
    limits=(-max_total_time="$seconds")
    echo "== $target for ${seconds}s"
  fi
  mkdir -p "$corpus"
  # The whole output is kept, and its end shown when the target fails: the target's own message
  # and the sanitizer's report are what says why.
  log=$scratch/$target.log
  status=0
  "build/fuzz/fuzz/$target" "$corpus" "build/fuzz/seeds/$seeds" "${limits[@]}" \
    -max_len=65536 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$target-" >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz/run.sh: $target failed (exit status $status)" >&2
    failed+=("$target")
  else
    grep -E "^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units|Done)" "$log" || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz/run.sh: failed: ${failed[*]}" >&2
  exit 1
fi
