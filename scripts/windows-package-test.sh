#!/usr/bin/env bash
# Makes the Windows zip and installer and tries both under fresh Wine prefixes, as on a player's
# machine that has nothing of ours. The zip holds the two programs and zemt.dll, they load
# nothing but the system's DLLs and zemt.dll, and the command line unpacks the sample archive
# with its Cyrillic names, and packs it, as the Linux build does. The installer, run silently,
# puts the files, Start menu entries and registry entries in place without taking over another
# program's .pkg, the installed command line, found on PATH, unpacks the sample, and the silent
# uninstall leaves the user's registry as it found it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t packages < <(scripts/package.sh windows)
zip=${packages[0]} setup=${packages[1]}
[[ "$zip" == *.zip && "$setup" == *-setup.exe ]] || { echo "packages: ${packages[*]}" >&2; exit 1; }
top=$(realpath -m build/windows-package-test)
rm -rf "$top"
mkdir -p "$top/unzipped" "$top/prefix"
export WINEDEBUG=-all WINEPREFIX=$top/prefix
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$top/unzipped"
dir=$(dirname "$(find "$top/unzipped" -name dorvane-cli.exe)")
echo "== windows package: $(basename "$zip")"
listed=$(cd "$dir" && ls | sort | tr '\n' ' ')
[ "$listed" = "dorvane-cli.exe dorvane.exe zemt.dll " ] || { echo "unexpected files: $listed" >&2; exit 1; }

# Only the system's DLLs and our own: the compiler's runtime is linked in.
system='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|oleaut32|uuid|ntdll|advapi32|bcrypt|msvcrt|shlwapi|uxtheme|api-ms-win-.*)\.dll$'
for program in dorvane.exe dorvane-cli.exe zemt.dll; do
  while read -r dll; do
    lower=${dll,,}
    [[ "$lower" =~ $system || "$lower" == zemt.dll ]] || { echo "$program needs $dll" >&2; exit 1; }
  done < <(x86_64-w64-mingw32-objdump -p "$dir/$program" | sed -n 's/^\s*DLL Name: //p')
done

samples=$top/samples
mkdir -p "$samples"
scripts/build.sh release >/dev/null
build/release/dorvane-make-samples "$samples"
build/release/dorvane-cli pkg "$samples/common.pkg" "$samples/linux" >/dev/null
(cd "$samples" && wine "$dir/dorvane-cli.exe" pkg common.pkg windows) >"$top/log.txt"
grep -qx 'FILE: windows\\Ресурсы\\Имена.txt' <(tr -d '\r' <"$top/log.txt") ||
  { echo "log lacks the Cyrillic file's line:" >&2; cat "$top/log.txt" >&2; exit 1; }
diff -r "$samples/linux" "$samples/windows"
echo "== windows package: unpacked the sample archive as the Linux build does"

# Both systems compress with the same libdeflate: packing gives the same bytes at every level.
for level in 1 9 12; do
  build/release/dorvane-cli pack-zl --level "$level" "$samples/common.pkg" "$samples/linux-$level.zl" >/dev/null
  (cd "$samples" && wine "$dir/dorvane-cli.exe" pack-zl --level "$level" common.pkg "windows-$level.zl") >/dev/null
  cmp "$samples/linux-$level.zl" "$samples/windows-$level.zl"
done
echo "== windows package: packed the sample archive to the same bytes as the Linux build does"

# The installer, in a prefix of its own whose user already has a PATH of their own.
echo "== windows installer: $(basename "$setup")"
export WINEPREFIX=$top/install-prefix
# Wine would mirror the Start menu entries into this machine's own desktop menus: kept out.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
reg() { wine reg "$@" 2>/dev/null | tr -d '\r'; }
value() { reg query "$1" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
default() { reg query "$1" /ve | sed -n 's/^ *(Default) *REG_SZ *//p'; }
registry() { # the user's hive as text, for before and after
  wine reg export HKCU "$top/hkcu.reg" /y >/dev/null 2>&1
  wineserver -w
  iconv -f UTF-16 -t UTF-8 "$top/hkcu.reg" | tr -d '\r' >"$1"
}
fail() { echo "installer: $*" >&2; exit 1; }
install() { wine "$setup" /S "$@"; wineserver -w; }
uninstall() { wine "$dir_win\\uninstall.exe" /S; wineserver -w; }

reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\tools;C:\more' /f >/dev/null
registry "$top/before.reg"
install /PATH
profile=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
user=$(basename "$profile")
dir=$profile/AppData/Local/Programs/Dorvane
dir_win="C:\\users\\$user\\AppData\\Local\\Programs\\Dorvane"
listed=$(cd "$dir" && ls | sort | tr '\n' ' ')
[ "$listed" = "dorvane-cli.exe dorvane.exe uninstall.exe zemt.dll " ] || fail "installed files: $listed"
menu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Dorvane"
{ [ -f "$menu/Dorvane.lnk" ] && [ "$(ls "$menu" | wc -l)" = 2 ] &&
  { [ -f "$menu/Uninstall Dorvane.lnk" ] || [ -f "$menu/Удалить Dorvane.lnk" ]; }; } ||
  fail "Start menu entries: $(ls "$menu" 2>&1)"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Dorvane'
[ "$(value "$key" DisplayName)" = Dorvane ] || fail "no uninstall entry"
[ "$(value "$key" DisplayVersion)" = "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)" ] ||
  fail "uninstall entry's version: $(value "$key" DisplayVersion)"
[ "$(value "$key" QuietUninstallString)" = "\"$dir_win\\uninstall.exe\" /S" ] ||
  fail "uninstall command: $(value "$key" QuietUninstallString)"
[ "$(default 'HKCU\Software\Classes\.pkg')" = Dorvane.pkg ] || fail ".pkg, unclaimed, not made ours"
reg query 'HKCU\Software\Classes\.pkg\OpenWithProgids' /v Dorvane.pkg >/dev/null || fail "not in Open with"
[ "$(default 'HKCU\Software\Classes\Dorvane.pkg\shell\open\command')" = "\"$dir_win\\dorvane.exe\" \"%1\"" ] ||
  fail "open command: $(default 'HKCU\Software\Classes\Dorvane.pkg\shell\open\command')"
[ "$(value 'HKCU\Environment' Path)" = "C:\\tools;C:\\more;$dir_win" ] || fail "PATH: $(value 'HKCU\Environment' Path)"

# Found by its name on the PATH, from the samples' folder.
(cd "$samples" && wine cmd /c dorvane-cli pkg common.pkg installed) >"$top/installed.txt"
diff -r "$samples/linux" "$samples/installed"
echo "== windows installer: installed, on PATH, unpacked the sample archive as the Linux build does"

uninstall
[ ! -e "$dir" ] && [ ! -e "$menu" ] || fail "left behind: $(ls "$dir" "$menu" 2>&1)"
registry "$top/after.reg"
diff "$top/before.reg" "$top/after.reg" || fail "the uninstall left the registry changed"

# Where another program has .pkg, the install only joins its Open with list, and neither the
# install nor the uninstall takes the type from it; without /PATH, PATH is not touched.
reg add 'HKCU\Software\Classes\.pkg' /ve /d Other.pkg /f >/dev/null
registry "$top/before.reg"
install
[ "$(default 'HKCU\Software\Classes\.pkg')" = Other.pkg ] || fail "took .pkg from another program"
reg query 'HKCU\Software\Classes\.pkg\OpenWithProgids' /v Dorvane.pkg >/dev/null || fail "not in Open with"
[ "$(value 'HKCU\Environment' Path)" = 'C:\tools;C:\more' ] || fail "PATH changed without /PATH"
uninstall
registry "$top/after.reg"
diff "$top/before.reg" "$top/after.reg" || fail "the uninstall left the registry changed"
# The user's PATH already names the install folder, in other case: /PATH leaves it as it is, and
# the uninstall must not take the user's own entry away.
reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "C:\\tools;${dir_win^^}" /f >/dev/null
install /PATH
[ "$(value 'HKCU\Environment' Path)" = "C:\\tools;${dir_win^^}" ] || fail "PATH: $(value 'HKCU\Environment' Path)"
uninstall
[ "$(value 'HKCU\Environment' Path)" = "C:\\tools;${dir_win^^}" ] ||
  fail "the uninstall took the user's own PATH entry: $(value 'HKCU\Environment' Path)"
# A PATH longer than the installer's strings could come back cut short: neither the install nor
# the uninstall may write it back. Here it grows past that after the install added our entry.
long="C:\\tools;C:\\$(printf 'x%.0s' {1..1100})"
reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long" /f >/dev/null
install /PATH
[ "$(value 'HKCU\Environment' Path)" = "$long" ] || fail "a long PATH was changed by the install"
uninstall
reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\tools' /f >/dev/null
install /PATH
grown="C:\\tools;$dir_win;C:\\$(printf 'y%.0s' {1..1100})"
reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$grown" /f >/dev/null
uninstall
[ "$(value 'HKCU\Environment' Path)" = "$grown" ] || fail "a long PATH was cut by the uninstall"
# A second install into another folder, one the user's PATH names already, without /PATH: the
# mark the first install left names its own folder, so that this folder's uninstall leaves the
# user's entry as it is.
reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\tools' /f >/dev/null
install /PATH
install '/D=C:\tools'
wine 'C:\tools\uninstall.exe' /S
wineserver -w
[ "$(value 'HKCU\Environment' Path)" = "C:\\tools;$dir_win" ] ||
  fail "another folder's uninstall took the user's own PATH entry: $(value 'HKCU\Environment' Path)"
uninstall # the first install's copy, still there

# Another program's uninstall.exe in the chosen folder: the install would overwrite it, and the
# uninstall delete it. The silent install refuses the folder, and writes nothing anywhere.
reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\tools' /f >/dev/null
registry "$top/before.reg"
game=$WINEPREFIX/drive_c/game
mkdir -p "$game"
echo "the game's own" >"$game/uninstall.exe"
status=0
wine "$setup" /S /PATH '/D=C:\game' || status=$?
wineserver -w
[ "$status" = 2 ] || fail "installed into a folder holding another program's uninstall.exe (status $status)"
[ "$(ls "$game")" = uninstall.exe ] && [ "$(cat "$game/uninstall.exe")" = "the game's own" ] ||
  fail "wrote into the folder it refused: $(ls "$game")"
registry "$top/after.reg"
diff "$top/before.reg" "$top/after.reg" || fail "the refused install changed the registry"

# Two copies: the first one's uninstall takes its own files, and leaves the Start menu entries,
# the file types and the system's list with the second copy, which a later install made theirs.
install
install '/D=C:\g'
uninstall
[ ! -e "$dir" ] || fail "the first copy's files were left: $(ls "$dir")"
[ "$(value "$key" InstallLocation)" = 'C:\g' ] || fail "the second copy's entry went with the first"
[ "$(default 'HKCU\Software\Classes\Dorvane.pkg\shell\open\command')" = '"C:\g\dorvane.exe" "%1"' ] ||
  fail "the second copy's open command went with the first"
[ -f "$menu/Dorvane.lnk" ] || fail "the second copy's Start menu entry went with the first"
wine 'C:\g\uninstall.exe' /S
wineserver -w
[ ! -e "$WINEPREFIX/drive_c/g" ] && [ ! -e "$menu" ] || fail "the second copy left files behind"
registry "$top/after.reg"
diff "$top/before.reg" "$top/after.reg" || fail "the two uninstalls left the registry changed"
echo "== windows installer: silent install and uninstall leave the registry and the disk as they were"
