#!/usr/bin/env bash
# Starts the Windows window program under Wine on a virtual X display and saves a screenshot of
# it, for looking at the layout: scripts/screenshot-windows.sh [--run | --error] [OUT.png]
#                                                             [-- FILE [DEST]]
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

# A prefix of its own, made in a Russian locale where there is one: the window's texts are
# Russian, and the prefix then registers the Cyrillic forms of the bitmap fonts.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8' && [ "$(id -u)" -eq 0 ]; then
  localedef -i ru_RU -f UTF-8 ru_RU.UTF-8 2>/dev/null || true
fi
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  export LANG=ru_RU.UTF-8
else
  echo "screenshot-windows.sh: no ru_RU.UTF-8 locale here; fonts may differ from Windows'" >&2
fi
export WINEDEBUG=-all WINEPREFIX=$build/wineprefix-shots
if [ ! -d "$WINEPREFIX/drive_c/windows/Fonts" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# Wine's own fonts ("MS Sans Serif" among them), where this Wine does not find them itself; and
# windows framed by Wine rather than by a window manager, which the virtual display has not.
[ -d /usr/share/wine/fonts ] && cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

wine "$build/dorvane-make-samples.exe" "$shots" >/dev/null
if [ ${#args[@]} -eq 0 ]; then
  [ "$mode" = error ] && args=(missing.pkg Kordal-shot) || args=(common.pkg Kordal-shot)
fi
rm -rf "$shots/Kordal-shot"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
(cd "$shots" && wine "$build/dorvane.exe" "${args[@]}") &
xdotool search --sync --onlyvisible --name "Кордалия" >/dev/null
sleep "${SCREENSHOT_DELAY:-1}"
if [ "$mode" != window ]; then
  xdotool key Return # the focus starts in the archive's box; Enter is the unpack button's
  xdotool search --sync --onlyvisible --name "^Dorvane$" >/dev/null
  sleep 0.5
fi
import -window root "$out"
echo "screenshot: $out"
