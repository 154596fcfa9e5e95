#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan), makes their seed corpora, and runs
# each target for the given seconds:  fuzz/run.sh [SECONDS] [TARGET...]
# Corpora grow in build/fuzz/corpus/<target>; crashes land in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(ArchiveFuzz RepackFuzz ZemtFuzz ZlFuzz)
scripts/setup.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDORVANE_GUI=OFF -DDORVANE_TESTS=OFF -DDORVANE_FUZZ=ON >/dev/null
cmake --build build/fuzz
build/fuzz/fuzz/dorvane-fuzz-seeds build/fuzz/seeds
mkdir -p build/fuzz/artifacts
for target in "${targets[@]}"; do
  case "$target" in
    ArchiveFuzz | RepackFuzz) seeds=archive ;;
    ZemtFuzz) seeds=zemt ;;
    ZlFuzz) seeds=zl ;;
    *) echo "fuzz/run.sh: unknown target $target" >&2; exit 2 ;;
  esac
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  build/fuzz/fuzz/$target "$corpus" "build/fuzz/seeds/$seeds" -max_total_time="$seconds" \
    -max_len=65536 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/artifacts/$target- 2>&1 | grep -E "^(#|stat::|==|INFO: Running|Done)" | tail -12
done
