#!/usr/bin/env bash
# Makes the Windows zip, unpacks it into a fresh folder and tries it under a fresh Wine prefix,
# as on a player's machine that has nothing of ours: the zip holds the two programs and
# zemt.dll, they load nothing but the system's DLLs and zemt.dll, and the command line unpacks
# the sample archive with its Cyrillic names, and packs it, as the Linux build does.
set -euo pipefail
cd "$(dirname "$0")/.."
zip=$(scripts/package.sh windows)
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
system='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|oleaut32|uuid|ntdll|advapi32|msvcrt|shlwapi|uxtheme|api-ms-win-.*)\.dll$'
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
