#!/usr/bin/env bash
# Installs the Debian packages on a fresh minimal Debian (bookworm, made by debootstrap in
# build/package-test/) with apt, so that their dependencies are resolved as on a user's machine,
# and tries there what they installed: the programs, the pages, the files for the desktop (a
# .pkg opened from a file manager reaches Dorvane, a xar archive named .pkg does not) and a
# program of one's own built against libzemt-dev. The fresh system is kept and copied for each
# try; delete build/package-test/base (a clean clone has none) to make it anew. Needs root (or
# sudo) and the network.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
start=$SECONDS

mapfile -t debs < <(scripts/package.sh)
[[ ${#debs[@]} = 2 && ${debs[0]} == */dorvane_*.deb && ${debs[1]} == */libzemt-dev_*.deb ]] ||
  { echo "package-test: scripts/package.sh made '${debs[*]}'" >&2; exit 1; }
top=$(realpath -m build/package-test)
base=$top/base
root=$top/root
mkdir -p "$top"

# Everything mounted at or below the try's root, deepest first.
mounts_below_root() { findmnt -rn -o TARGET | grep -E "^$root(/|$)" | sort -r || true; }
unmount_all() {
  local m
  for m in $(mounts_below_root); do
    "${sudo[@]}" umount "$m" 2>/dev/null || "${sudo[@]}" umount -l "$m"
  done
}
# The root is never deleted while anything is mounted in it: the bound /dev is the machine's.
remove_root() {
  unmount_all
  if [ -n "$(mounts_below_root)" ]; then
    echo "package-test: still mounted below $root, not deleting it" >&2
    exit 1
  fi
  "${sudo[@]}" rm -rf --one-file-system "$root"
}
trap unmount_all EXIT

debootstrap_time=kept
if [ ! -d "$base" ]; then
  echo "== package test: debootstrap bookworm (minbase) into $base"
  t=$SECONDS
  "${sudo[@]}" rm -rf --one-file-system "$base.tmp"
  # man-db, as on a user's machine, for `man -w`.
  if ! "${sudo[@]}" debootstrap --variant=minbase --include=man-db bookworm "$base.tmp" \
    http://deb.debian.org/debian >"$top/debootstrap.log" 2>&1; then
    tail -n 30 "$top/debootstrap.log" >&2
    exit 1
  fi
  "${sudo[@]}" mv "$base.tmp" "$base"
  debootstrap_time="$((SECONDS - t)) s"
fi

remove_root
"${sudo[@]}" cp -a "$base" "$root"
"${sudo[@]}" tee "$root/etc/apt/sources.list" >/dev/null <<'SOURCES'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
"${sudo[@]}" cp -L /etc/resolv.conf "$root/etc/resolv.conf"
"${sudo[@]}" mount -t proc proc "$root/proc"
"${sudo[@]}" mount -t sysfs sysfs "$root/sys"
"${sudo[@]}" mount --bind /dev "$root/dev"
"${sudo[@]}" mount --bind /dev/pts "$root/dev/pts"

# The sample files, made outside by the package build's own maker.
"${sudo[@]}" mkdir -p "$root/tmp/try/samples"
"${sudo[@]}" build/package/dorvane-make-samples "$root/tmp/try/samples"
"${sudo[@]}" cp "${debs[@]}" "$root/tmp/try/"

"${sudo[@]}" tee "$root/tmp/try/inside.sh" >/dev/null <<'INSIDE'
set -euo pipefail
cd /tmp/try
fail() { echo "package-test: $*" >&2; exit 1; }
t=$SECONDS
apt-get update -q >/dev/null
# GLib's gio, as GNOME-like desktops ask it for a file's type and program, and
# desktop-file-validate; xdg-utils comes as dorvane recommends it.
apt-get install -y -q ./dorvane_*.deb ./libzemt-dev_*.deb libglib2.0-bin desktop-file-utils
echo "apt: $((SECONDS - t)) s"
[ "$(dpkg-query -W -f='${Status}' xdg-utils)" = "install ok installed" ] ||
  fail "xdg-utils did not come with dorvane's Recommends"

echo "== packages"
[ "$(dpkg-query -W -f='${Depends}' libzemt-dev)" = "dorvane (= $VERSION)" ] ||
  fail "libzemt-dev depends on '$(dpkg-query -W -f='${Depends}' libzemt-dev)'"
for pair in dorvane:/usr/lib/x86_64-linux-gnu/libzemt.so.1 libzemt-dev:/usr/include/zemt.h \
  libzemt-dev:/usr/lib/x86_64-linux-gnu/libzemt.so dorvane:/usr/share/doc/dorvane/copyright \
  libzemt-dev:/usr/share/doc/libzemt-dev/copyright; do
  owner=$(dpkg-query -S "${pair#*:}" | sed 's/:.*//')
  [ "$owner" = "${pair%%:*}" ] || fail "${pair#*:} is in '$owner', not ${pair%%:*}"
  echo "${pair#*:}: $owner"
done
[ "$(readlink /usr/lib/x86_64-linux-gnu/libzemt.so)" = libzemt.so.1 ] ||
  fail "libzemt.so leads to '$(readlink /usr/lib/x86_64-linux-gnu/libzemt.so)'"
# Each package's first line is its own (CPack would put one summary before both).
dpkg-query -W -f='${Package}: ${binary:Summary}\n' dorvane libzemt-dev | tee summaries.log
grep -qx "dorvane: unpacker for a game's PKG archives and ZL files" summaries.log &&
  grep -qx "libzemt-dev: development files for zemt, Dorvane's decompression library" \
    summaries.log || fail "the packages' summaries"

echo "== dorvane-cli --version"
dorvane-cli --version
[ "$(dorvane-cli --version)" = "dorvane-cli $VERSION" ] || fail "dorvane-cli --version"
echo "== dorvane-cli --help"
dorvane-cli --help >/dev/null
echo "== dorvane-cli list"
dorvane-cli list samples/common.pkg | tee list.log
cat >list.expected <<'LIST'
FILE readme.txt
GRP  data/
ZL02 data/units.txt
FILE data/palette.bin
GRP  data/maps/
ZL02 data/maps/world.map
FILE data/maps/small.map
GRP  Ресурсы/
FILE Ресурсы/Имена.txt
LIST
cmp -s list.log list.expected || fail "dorvane-cli list: $(diff list.expected list.log)"
dorvane-cli list --long samples/common.pkg | tee list-long.log
grep -qE '^FILE 9 [0-9A-F]{8} Ресурсы/Имена.txt$' list-long.log || fail "dorvane-cli list --long"
echo "== dorvane --version"
[ "$(QT_QPA_PLATFORM=offscreen dorvane --version 2>/dev/null)" = "Dorvane $VERSION" ] ||
  fail "dorvane --version: $(QT_QPA_PLATFORM=offscreen dorvane --version 2>&1)"
QT_QPA_PLATFORM=offscreen dorvane --version 2>/dev/null

echo "== dorvane-cli pkg"
dorvane-cli pkg samples/common.pkg out | tee pkg.log
grep -qx "FILE: out/Ресурсы/Имена.txt" pkg.log || fail "no log line for the Cyrillic file"
[ "$(od -An -tx1 out/Ресурсы/Имена.txt | tr -d ' \n')" = caeef0e4e0ebe8ff0a ] ||
  fail "out/Ресурсы/Имена.txt is not as stored"
[ -s out/data/maps/world.map ] || fail "no out/data/maps/world.map"
echo "== dorvane-cli zl"
dorvane-cli zl samples/rus.dat zl
[ "$(find zl -type f | wc -l)" = 1 ] || fail "dorvane-cli zl wrote $(find zl -type f)"
echo "== dorvane-cli pack-zl and repack"
printf 'Новый текст\n' >>zl/rus.dat
dorvane-cli pack-zl zl/rus.dat rus-new.dat
dorvane-cli zl rus-new.dat check
cmp zl/rus.dat check/rus-new.dat || fail "pack-zl: the file did not unpack back"
dorvane-cli repack samples/common.pkg out same.pkg
cmp samples/common.pkg same.pkg || fail "repack with nothing changed is not a copy"
printf 'Иное' >out/Ресурсы/Имена.txt
dorvane-cli repack samples/common.pkg out new.pkg | tee repack.log
[ "$(cat repack.log)" = "FILE: out/Ресурсы/Имена.txt" ] || fail "repack logged $(cat repack.log)"
dorvane-cli pkg new.pkg again >/dev/null
diff -r out again || fail "the repacked archive does not unpack to the changed folder"

echo "== man"
for page in dorvane-cli dorvane; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page"
  MANPAGER=cat MANWIDTH=80 man "$page" 2>/dev/null >page.txt
  grep -q '^SYNOPSIS' page.txt || fail "man $page"
  grep -v '^ *$' page.txt | tail -n 1 | grep -q "^Dorvane $VERSION " ||
    fail "man $page: the footer reads '$(grep -v '^ *$' page.txt | tail -n 1)'"
done
echo "== installed files"
for f in /usr/share/applications/dorvane.desktop \
  /usr/share/metainfo/io.github.dorvane.dorvane.metainfo.xml \
  /usr/share/mime/packages/dorvane-zl.xml \
  /usr/share/mime/packages/dorvane-pkg.xml \
  /usr/share/doc/dorvane/copyright \
  /usr/share/doc/libzemt-dev/copyright \
  /usr/share/icons/hicolor/scalable/apps/dorvane.svg \
  /usr/share/bash-completion/completions/dorvane-cli \
  /usr/include/zemt.h \
  /usr/share/qt6/translations/qtbase_ru.qm; do
  [ -s "$f" ] || fail "missing $f"
  echo "$f"
done
bash --norc -c 'source /usr/share/bash-completion/completions/dorvane-cli
                complete -p dorvane-cli' || fail "the completion does not load"

# The system's MIME database takes the type in when shared-mime-info is there (Qt brings it).
if [ -f /usr/share/mime/magic ]; then
  grep -aq 'application/x-dorvane-zl' /usr/share/mime/magic || fail "the MIME database lacks ZL"
  echo "the MIME database knows application/x-dorvane-zl"
fi
echo "== the desktop entry"
out=$(desktop-file-validate /usr/share/applications/dorvane.desktop 2>&1) ||
  fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -E '^(Name|Comment)\[ru\]=' /usr/share/applications/dorvane.desktop

# What a file manager asks when a file is opened: its type (GLib directly, and xdg-mime as on
# a GNOME desktop, where it asks GLib), then the type's program. The start of a xar archive
# (the signature, the header's size and version, then zeros) under the game's file name.
echo "== opening .pkg files"
printf 'xar!\x00\x1c\x00\x01' >x.pkg
head -c 300 /dev/zero >>x.pkg
for pair in samples/common.pkg:application/x-dorvane-pkg x.pkg:application/x-xar \
  samples/rus.dat:application/x-dorvane-zl; do
  file=${pair%%:*} want=${pair#*:}
  gio=$(gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
  xdg=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$file")
  [ "$gio" = "$want" ] && [ "$xdg" = "$want" ] ||
    fail "$file: gio says '$gio', xdg-mime '$xdg', not $want"
  echo "$file: $want"
done
for type in application/x-dorvane-pkg application/x-dorvane-zl; do
  gio mime "$type" >gio-mime.log
  grep -qx "Default application for “$type”: dorvane.desktop" gio-mime.log ||
    fail "gio mime $type: $(cat gio-mime.log)"
  [ "$(xdg-mime query default "$type")" = dorvane.desktop ] ||
    fail "xdg-mime query default $type: $(xdg-mime query default "$type")"
  echo "$type: dorvane.desktop"
done
echo "== ldd"
for prog in /usr/bin/dorvane-cli /usr/bin/dorvane; do
  ldd "$prog" >ldd.txt
  ! grep -q "not found" ldd.txt || fail "$prog: a library is not found"
  zemt=$(sed -n 's/^\s*libzemt\.so\.1 => \(\S*\) .*/\1/p' ldd.txt)
  [ -n "$zemt" ] && [ "$(realpath -s "$zemt")" = /usr/lib/x86_64-linux-gnu/libzemt.so.1 ] ||
    fail "$prog: zemt found at '$zemt', not in /usr/lib"
  echo "$prog: $(grep -c '=>' ldd.txt) libraries, all found; zemt: $zemt"
done
dorvane-cli pack-zl --zl01 zl/rus.dat rus01.dat
INSIDE
version=$(sed -n 's/^project(Dorvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
"${sudo[@]}" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive VERSION="$version" bash /tmp/try/inside.sh

# The copyright files are the source's.
for package in dorvane libzemt-dev; do
  cmp "$root/usr/share/doc/$package/copyright" cmake/copyright ||
    { echo "package-test: $package's copyright file is not cmake/copyright" >&2; exit 1; }
done

# A program of one's own against libzemt-dev: compiled here, where the compiler is, with the
# fresh system's header and link alone (the compiler's and the linker's traces say which they
# took), then run there on ZL01 and ZL02 files, against the installed library.
echo "== a program built against libzemt-dev"
lib=$root/usr/lib/x86_64-linux-gnu
gcc -std=c11 -Wall -Wextra -Wpedantic -Werror -H -I "$root/usr/include" -L "$lib" \
  -Wl,--trace tests/packaging/zemt_try.c -lzemt -o "$top/zemt-try" >"$top/zemt-try.log" 2>&1 ||
  { cat "$top/zemt-try.log" >&2; exit 1; }
grep -qx ". $root/usr/include/zemt.h" "$top/zemt-try.log" &&
  grep -qx "$lib/libzemt.so" "$top/zemt-try.log" ||
  { echo "package-test: zemt-try was not built with the fresh system's zemt.h and libzemt.so:" >&2
    grep zemt "$top/zemt-try.log" >&2; exit 1; }
"${sudo[@]}" cp "$top/zemt-try" "$root/tmp/try/"
"${sudo[@]}" tee "$root/tmp/try/zemt-try.sh" >/dev/null <<'ZEMT_TRY'
set -euo pipefail
cd /tmp/try
for file in rus-new.dat rus01.dat; do
  ./zemt-try "$file" | cmp - zl/rus.dat >/dev/null || { echo "zemt-try $file" >&2; exit 1; }
done
found=$(ldd ./zemt-try | sed -n 's/^\s*libzemt\.so\.1 => \(\S*\) .*/\1/p')
[ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath /usr/lib/x86_64-linux-gnu/libzemt.so.1)" ] ||
  { echo "zemt-try found zemt at '$found'" >&2; exit 1; }
ZEMT_TRY
"${sudo[@]}" chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin bash /tmp/try/zemt-try.sh
echo "zemt-try: built with zemt.h and -lzemt, unpacks what pack-zl packed as ZL01 and ZL02"

# Every RUNPATH entry of what was installed is a folder under /usr, $ORIGIN being the file's own.
echo "== RUNPATH"
for file in "$root"/usr/bin/dorvane "$root"/usr/bin/dorvane-cli "$root"/usr/lib/*/libzemt.so.1; do
  installed=${file#"$root"}
  runpath=$(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  echo "$installed: ${runpath:-(none)}"
  [ -z "$runpath" ] && continue
  IFS=: read -ra entries <<<"$runpath:"
  [ "${runpath: -1}" != : ] && [ "${runpath:0:1}" != : ] && [[ $runpath != *::* ]] ||
    { echo "package-test: $installed has an empty RUNPATH entry" >&2; exit 1; }
  for entry in "${entries[@]}"; do
    resolved=$(realpath -m "${entry//\$ORIGIN/$(dirname "$installed")}")
    [[ $resolved == /usr/* ]] ||
      { echo "package-test: $installed: RUNPATH entry $entry leads outside /usr" >&2; exit 1; }
  done
done

unmount_all
echo "package test passed: ${debs[*]} (debootstrap: $debootstrap_time; in all $((SECONDS - start)) s)"
