#!/usr/bin/env bash
# Installs the Debian packages Dorvane needs, where missing. Extra sets by name:
#   --fuzz   clang and its fuzzer runtime      --bench   the other extractors the benchmark runs
#   --screenshot   a virtual display and image tools
#   --package   what scripts/package.sh and scripts/package-test.sh need: dpkg-shlibdeps and
#               file for cpack's dependencies, debootstrap for the fresh system the package
#               is tried on
#   --windows   the Windows build: the MinGW-w64 cross compiler (posix threads), its zlib, Wine
#               to run the programs and tests, GoogleTest's source to build for Windows, a
#               virtual display for the window's tests, Wine's own fonts and the locales the
#               window's screenshots are taken in, NSIS for the installer, and Debian's
#               libdeflate source (scripts/fetch-libdeflate.sh), which the build compiles
set -euo pipefail

# btrfs-progs: the copy-on-write disk a fault test makes (the test is skipped without it);
# qt6-translations-l10n: Qt's own Russian texts for standard buttons and dialogs;
# nettle-dev: SHA-256 for the listing's content sums;
# nlohmann-json3-dev: the parser the tests read the listing's JSON back with;
# zlib1g-dev: zlib's own reader, which the packing tests read what is packed with;
# clang-format: scripts/format.sh, which CI runs first;
# xvfb, openbox, dbus, at-spi2-core and python3-pyatspi: the window's test through the
# accessibility bus;
# the rest: the tools the tests check the desktop entry, metainfo, MIME types (GLib's gio among
# them), man pages and copyright file with.
packages=(cmake ninja-build g++ pkg-config libdeflate-dev nettle-dev zlib1g-dev libgtest-dev
          libcli11-dev nlohmann-json3-dev
          qt6-base-dev qt6-translations-l10n fonts-dejavu-core btrfs-progs
          desktop-file-utils appstream shared-mime-info libxml2-utils groff-base libglib2.0-bin
          python3-debian clang-format xvfb openbox dbus at-spi2-core python3-pyatspi)
for set in "$@"; do
  case "$set" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --bench) packages+=(libarchive-tools unzip zip tar gzip libdeflate-tools time python3 liburing-dev) ;;
    --screenshot) packages+=(xvfb x11-apps imagemagick xdotool openbox) ;;
    --package) packages+=(dpkg-dev file debootstrap) ;;
    --windows) packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 googletest
                          xvfb fonts-wine locales nsis dpkg-dev) ;;
    *) echo "setup.sh: unknown set '$set'" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup.sh: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Windows set's own steps: the locales of the Russian and the English system the window's
# screenshots are taken in, and Debian's libdeflate source, which the Windows build compiles
# (dpkg-source, of dpkg-dev, unpacks it).
if [[ " $* " == *" --windows "* ]]; then
  for l in ru_RU en_US; do
    locale -a 2>/dev/null | grep -qix "$l.utf8" || "${sudo[@]}" localedef -i "$l" -f UTF-8 "$l.UTF-8"
  done
  "$(dirname "$0")/fetch-libdeflate.sh"
fi
