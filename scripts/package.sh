#!/usr/bin/env bash
# Builds the Debian packages in build/package (installed under /usr, no tests): dorvane, then
# libzemt-dev; or with `windows` the Windows zip and installer in build/windows (the tests'
# build: they are not installed, so both hold the same programs without building them twice).
# Prints the packages' paths, one a line, in that order.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "")
    scripts/setup.sh --package >&2
    build=build/package
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DDORVANE_TESTS=OFF >&2
    cmake --build "$build" -j "$(nproc)" >&2
    rm -f "$build"/dorvane_*.deb "$build"/libzemt-dev_*.deb
    (cd "$build" && cpack -G DEB) >&2
    packages=("$build"/dorvane_*.deb "$build"/libzemt-dev_*.deb)
    ;;
  windows)
    scripts/setup.sh --windows >&2
    build=build/windows
    scripts/build.sh windows >&2
    rm -f "$build"/dorvane-*.zip "$build"/dorvane-*-setup.exe
    (cd "$build" && cpack -G ZIP) >&2
    zip=("$build"/dorvane-*.zip)
    # The installer takes the same files as the zip, stripped as cpack strips them.
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    files=$build/installer-files
    rm -rf "$files"
    cmake --install "$build" --prefix "$files" --strip >&2
    makensis -V2 -DVERSION="$version" -DFILES="$(realpath "$files")" \
      -DOUTFILE="$(realpath -m "$build/dorvane-$version-setup.exe")" winui/installer.nsi >&2
    packages=("${zip[@]}" "$build/dorvane-$version-setup.exe")
    ;;
  *) echo "package.sh: unknown package '$1'" >&2; exit 2 ;;
esac
for package in "${packages[@]}"; do
  [ -f "$package" ] || { echo "package.sh: $package was not made" >&2; exit 1; }
  realpath "$package"
done
