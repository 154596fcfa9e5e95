#!/usr/bin/env bash
# Fetches Debian's source package of libdeflate, the one the Linux build links, and unpacks it
# into build/deps/libdeflate, where the Windows build compiles it with MinGW. Nothing is done when
# that version is already there. apt downloads it with a sources list, package lists and cache of
# its own under build/deps, so that the system's apt set-up is left as it is and no root is
# needed; apt checks the files' hashes against Debian's signed index, and dpkg-source checks them
# against the .dsc as it unpacks.
set -euo pipefail
cd "$(dirname "$0")/.."
version=1.14-1
deps=$(realpath -m build/deps)
dest=$deps/libdeflate
stamp=$dest/.debian-version
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && exit 0

echo "fetch-libdeflate.sh: fetching Debian's source of libdeflate $version" >&2
apt=$deps/apt
rm -rf "$apt" "$dest"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/source"
cat >"$apt/debian.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
# As root apt would hand the download to its own unprivileged user, who cannot write here.
options=(-qq -o Dir::Etc::SourceList="$apt/debian.sources" -o Dir::Etc::SourceParts=/dev/null
         -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
         -o APT::Sandbox::User="$(id -un)")
apt-get "${options[@]}" update
(cd "$apt/source" && apt-get "${options[@]}" source --download-only "libdeflate=$version")

dsc=$apt/source/libdeflate_$version.dsc
got=$(sed -n 's/^Version: //p' "$dsc" 2>/dev/null || true)
[ "$got" = "$version" ] || { echo "fetch-libdeflate.sh: got version '$got', not $version" >&2; exit 1; }
# dpkg-source tells of the uploader's signature it has no key for; what it says is shown only
# when it fails.
if ! dpkg-source -x "$dsc" "$dest" >"$apt/unpack.log" 2>&1; then
  cat "$apt/unpack.log" >&2
  echo "fetch-libdeflate.sh: dpkg-source could not unpack $dsc" >&2
  exit 1
fi
[ -f "$dest/libdeflate.h" ] || { echo "fetch-libdeflate.sh: no libdeflate.h in $dest" >&2; exit 1; }
echo "$version" >"$stamp"
