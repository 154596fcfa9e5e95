#!/usr/bin/env bash
# Sets up, builds and starts Dorvane in run/, a folder holding the sample common.pkg and
# rus.dat, so that the window's defaults work on the first click. With no display, it says
# so and unpacks the sample archive with dorvane-cli instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
mkdir -p run
build/release/dorvane-make-samples run
cd run
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x ../build/release/dorvane ]; then
  exec ../build/release/dorvane
fi
echo "run.sh: no display; unpacking the sample archive with dorvane-cli into $HOME/Kordal" >&2
exec ../build/release/dorvane-cli pkg common.pkg "$HOME/Kordal"
