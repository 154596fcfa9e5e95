#!/usr/bin/env bash
# Under Wine, a Unix symbolic link below the destination looks like a plain folder to the
# system's calls: an archive run must refuse the item it would lead through, and write nothing
# where it leads. Arguments: the emulator's command line ending in wine, the program, the
# sample maker.
set -euo pipefail
samples=${*: -1}
cli=${*: -2:1}
wine=("${@:1:$#-2}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${wine[@]}" "$samples" "Z:$work" >/dev/null
mkdir "$work/dest" "$work/outside"
ln -s "$work/outside" "$work/dest/data"
status=0
"${wine[@]}" "$cli" pkg "Z:$work/common.pkg" "Z:$work/dest" >"$work/out" 2>"$work/err" || status=$?
fail=0
if [ "$status" -ne 1 ]; then
  echo "exit status $status, not 1"; fail=1
fi
# Refused at the folder or at the first name opened in it, whichever the emulator resolves.
if ! grep -Eq 'data(\\[^:]*)?: Invalid filename\.' "$work/err"; then
  echo "no \"Invalid filename\" at or below data:"; cat "$work/err"; fail=1
fi
if [ -n "$(ls -A "$work/outside")" ]; then
  echo "written where the link leads:"; ls -lR "$work/outside"; fail=1
fi
if [ ! -L "$work/dest/data" ]; then
  echo "the link was replaced"; fail=1
fi
exit $fail
