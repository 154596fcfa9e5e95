#!/usr/bin/env bash
# Builds Dorvane, installs the other extractors, and prints the comparison table:
#   bench/run.sh [--runs N] [--cores N] [--corpora compressed,stored,small-100,...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --bench
scripts/build.sh release
exec python3 bench/compare.py "$@"
