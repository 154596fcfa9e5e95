#!/usr/bin/env bash
# Sets up, builds and starts Dorvane in build/run/, a folder holding the sample common.pkg and
# rus.dat, so that the window's defaults work on the first click. With no display, it says
# so and unpacks the sample archive with dorvane-cli instead. Only the programs it runs are
# built, not the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release dorvane dorvane-cli dorvane-make-samples
mkdir -p build/run
build/release/dorvane-make-samples build/run
cd build/run
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x ../release/dorvane ]; then
  exec ../release/dorvane
fi
echo "run.sh: no display; unpacking the sample archive with dorvane-cli into $HOME/Kordal" >&2
exec ../release/dorvane-cli pkg common.pkg "$HOME/Kordal"
