#!/usr/bin/env bash
# Under Wine, a Unix symbolic link below the destination looks like a plain folder to the
# system's calls: an archive run must refuse the item it would lead through, and write nothing
# where it leads; a repack must not read what it leads to. Both where the link leads elsewhere
# and where it leads to a folder whose path differs from the link's own only in case, which the
# system's paths, read without regard to case, would take for the link's own. Arguments: the
# emulator's command line ending in wine, the program, the sample maker.
set -euo pipefail
samples=${*: -1}
cli=${*: -2:1}
wine=("${@:1:$#-2}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${wine[@]}" "$samples" "Z:$work" >/dev/null
fail=0
for outside in outside DEST/data; do
  rm -rf "$work/dest" "$work/DEST" "$work/outside"
  mkdir -p "$work/dest" "$work/$outside"
  ln -s "$work/$outside" "$work/dest/data"
  status=0
  "${wine[@]}" "$cli" pkg "Z:$work/common.pkg" "Z:$work/dest" >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -ne 1 ]; then
    echo "$outside: exit status $status, not 1"; fail=1
  fi
  # Refused at the folder or at the first name opened in it, whichever the emulator resolves.
  if ! grep -Eq 'data(\\[^:]*)?: Invalid filename\.' "$work/err"; then
    echo "$outside: no \"Invalid filename\" at or below data:"; cat "$work/err"; fail=1
  fi
  if [ -n "$(ls -A "$work/$outside")" ]; then
    echo "$outside: written where the link leads:"; ls -lR "$work/$outside"; fail=1
  fi
  if [ ! -L "$work/dest/data" ]; then
    echo "$outside: the link was replaced"; fail=1
  fi

  # The same folders as a repack's DIR: what the link leads to holds a changed file of the
  # archive's, which must not be packed.
  rm -f "$work/dest/data"
  "${wine[@]}" "$cli" pkg "Z:$work/common.pkg" "Z:$work/dest" >/dev/null
  rm -rf "${work:?}/$outside"
  mv "$work/dest/data" "$work/$outside"
  echo changed >>"$work/$outside/units.txt"
  ln -s "$work/$outside" "$work/dest/data"
  status=0
  "${wine[@]}" "$cli" repack "Z:$work/common.pkg" "Z:$work/dest" "Z:$work/new.pkg" \
    >"$work/out" 2>"$work/err" || status=$?
  if grep -q units "$work/out"; then
    echo "$outside: packed what the link leads to:"; cat "$work/out"; fail=1
  fi
  if [ "$status" -ne 1 ] || ! grep -Eq 'data(\\[^:]*)?: Invalid filename\.' "$work/err"; then
    echo "$outside: repack's exit status $status, and not refused at data:"; cat "$work/err"; fail=1
  fi
done
exit $fail
