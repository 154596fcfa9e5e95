#!/usr/bin/env bash
# Configures and builds one configuration: release (default), asan, or windows (cross-built with
# MinGW-w64, the tests run under Wine); everything, or only the targets given after it (and
# what they need).
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-release}
shift || true
case "$config" in
  release) args=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVANE_SANITIZE=ON) ;;
  windows) args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake") ;;
  *) echo "build.sh: unknown configuration '$config'" >&2; exit 2 ;;
esac
cmake -S . -B "build/$config" -G Ninja "${args[@]}" >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "build/$config" -j "$(nproc)" "${targets[@]}"
