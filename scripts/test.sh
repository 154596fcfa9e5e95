#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build; with --asan the AddressSanitizer +
# UndefinedBehaviorSanitizer build; with --windows the Windows build, cross-compiled and run
# under Wine; with --all all three.
set -euo pipefail
cd "$(dirname "$0")/.."
configs=(release)
case "${1:-}" in
  --asan) configs=(asan) ;;
  --windows) configs=(windows) ;;
  --all) configs=(release asan windows) ;;
  "") ;;
  *) echo "test.sh: unknown option '$1'" >&2; exit 2 ;;
esac
setup=()
[[ " ${configs[*]} " == *" windows "* ]] && setup+=(--windows)
scripts/setup.sh "${setup[@]}"
for config in "${configs[@]}"; do
  start=$SECONDS
  scripts/build.sh "$config"
  echo "== tests: $config (built in $((SECONDS - start)) s)"
  start=$SECONDS
  # Under Wine a test that fails or times out is run once more, for a test program there now and
  # then does not end after its tests; a test that truly fails fails twice.
  again=()
  [ "$config" = windows ] && again=(--repeat until-pass:2)
  (cd "build/$config" && QT_QPA_PLATFORM=offscreen \
     ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$(nproc)" "${again[@]}")
  echo "== tests: $config passed in $((SECONDS - start)) s"
done
