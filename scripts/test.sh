#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build, then (with --asan, or --all for both)
# the AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
configs=(release)
case "${1:-}" in
  --asan) configs=(asan) ;;
  --all) configs=(release asan) ;;
  "") ;;
  *) echo "test.sh: unknown option '$1'" >&2; exit 2 ;;
esac
scripts/setup.sh
for config in "${configs[@]}"; do
  scripts/build.sh "$config"
  echo "== tests: $config"
  (cd "build/$config" && QT_QPA_PLATFORM=offscreen \
     ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$(nproc)")
done
