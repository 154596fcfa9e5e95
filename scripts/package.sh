#!/usr/bin/env bash
# Builds the Debian package in build/package (installed under /usr, no tests) and prints the
# path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package >&2
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DDORVANE_TESTS=OFF >&2
cmake --build "$build" -j "$(nproc)" >&2
rm -f "$build"/dorvane_*.deb
(cd "$build" && cpack -G DEB) >&2
deb=$(ls "$build"/dorvane_*.deb)
realpath "$deb"
