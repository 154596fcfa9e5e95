#!/usr/bin/env bash
# Installs the Debian packages on a fresh minimal Debian (bookworm, made by debootstrap in
# build/package-test/) with apt, so that its dependencies are resolved as on a user's machine,
# and tries there what it installed. The fresh system is kept and copied for each try; delete
# build/package-test/base (a clean clone has none) to make it anew. Needs root (or sudo) and
# the network.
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
apt-get install -y -q ./dorvane_*.deb ./libzemt-dev_*.deb
echo "apt: $((SECONDS - t)) s"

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
  MANPAGER=cat MANWIDTH=80 man "$page" 2>/dev/null | grep -q '^SYNOPSIS' || fail "man $page"
done
echo "== installed files"
for f in /usr/share/applications/dorvane.desktop \
  /usr/share/metainfo/io.github.dorvane.dorvane.metainfo.xml \
  /usr/share/mime/packages/dorvane-zl.xml \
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
echo "== ldd"
for prog in /usr/bin/dorvane-cli /usr/bin/dorvane; do
  ldd "$prog" >ldd.txt
  ! grep -q "not found" ldd.txt || fail "$prog: a library is not found"
  zemt=$(sed -n 's/^\s*libzemt\.so\.1 => \(\S*\) .*/\1/p' ldd.txt)
  [ -n "$zemt" ] && [ "$(realpath -s "$zemt")" = /usr/lib/x86_64-linux-gnu/libzemt.so.1 ] ||
    fail "$prog: zemt found at '$zemt', not in /usr/lib"
  echo "$prog: $(grep -c '=>' ldd.txt) libraries, all found; zemt: $zemt"
done
INSIDE
version=$(sed -n 's/^project(Dorvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
"${sudo[@]}" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive VERSION="$version" bash /tmp/try/inside.sh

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
