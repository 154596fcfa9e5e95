#!/usr/bin/env bash
# Starts the Windows window program under Wine on a virtual X display and saves screenshots of
# it, for looking at the layout: scripts/screenshot-windows.sh [--run | --error] [OUT.png]
#                                                             [-- FILE [DEST]]
# One for each system language (a Russian one, and an English one whose code page for programs
# that are not Unicode has no Cyrillic) at each scale (100% and 150%): OUT-ru-100.png,
# OUT-ru-150.png, OUT-en-100.png, OUT-en-150.png.
#   --run    presses Enter (the unpack button's key) on the sample archive and shoots the
#            window with its log and overall progress, and the completion box with its summary;
#   --error  does the same on an archive that is not there, for the error box naming it.
# FILE and DEST are handed to the program as its arguments (by default the sample archive, or
# the missing one, and a folder beside it); relative ones are taken in build/windows/shots.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=window
case "${1:-}" in
  --run) mode=run; shift ;;
  --error) mode=error; shift ;;
esac
out=build/windows/screenshot.png
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  out=$1
  shift
fi
out=$(realpath -m "$out")
[ "${1:-}" = "--" ] && shift
args=("$@")

scripts/setup.sh --windows --screenshot
scripts/build.sh windows >/dev/null
build=$PWD/build/windows
shots=$build/shots
mkdir -p "$shots" "$(dirname "$out")"

wine_shoot() {
  local lang=$1 dpi=$2 shot=$3
  export LANG=$lang WINEDEBUG=-all WINEPREFIX=$build/wineprefix-shots-${lang%%_*}
  # A display of its own for each shot, before Wine's first program: the desktop Wine makes
  # takes its size from the display it starts on.
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp &
  xvfb=$!
  trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
  sleep 1
  export DISPLAY=$display
  if [ ! -d "$WINEPREFIX/drive_c/windows/Fonts" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # Wine's own fonts (Tahoma among them), where this Wine does not find them itself; windows
  # framed by Wine rather than by a window manager, which the virtual display has not; and the
  # scale, in dots per inch.
  [ -d /usr/share/wine/fonts ] && cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w

  wine "$build/dorvane-make-samples.exe" "$shots" >/dev/null
  rm -rf "$shots/Kordal-shot"

  (cd "$shots" && wine "$build/dorvane.exe" "${args[@]}") &
  xdotool search --sync --onlyvisible --name "Кордалия" >/dev/null
  sleep "${SCREENSHOT_DELAY:-1}"
  if [ "$mode" != window ]; then
    xdotool key Return # the focus starts in the archive's box; Enter is the unpack button's
    xdotool search --sync --onlyvisible --name "^Dorvane$" >/dev/null
    sleep 0.5
  fi
  import -window root "$shot"
  echo "screenshot: $shot"
  wineserver -k 2>/dev/null || true
  wineserver -w
  kill $xvfb 2>/dev/null || true
  wait $xvfb 2>/dev/null || true
  trap - EXIT
}

if [ ${#args[@]} -eq 0 ]; then
  [ "$mode" = error ] && args=(missing.pkg Kordal-shot) || args=(common.pkg Kordal-shot)
fi
for lang in ru_RU en_US; do
  if ! locale -a 2>/dev/null | grep -qix "$lang.utf8"; then
    echo "screenshot-windows.sh: no $lang.UTF-8 locale here (scripts/setup.sh --windows makes it)" >&2
    exit 1
  fi
  for dpi in 96 144; do
    wine_shoot "$lang.UTF-8" "$dpi" "${out%.png}-${lang%%_*}-$((dpi * 100 / 96)).png"
  done
done