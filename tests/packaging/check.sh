#!/usr/bin/env bash
# Checks one of the files the package installs with the tool Debian's desktops use for it:
#   check.sh desktop FILE         desktop-file-validate, with nothing to say, and the entry's
#                                 names and comment in Russian too
#   check.sh metainfo FILE        appstreamcli validate --pedantic, with nothing to say
#   check.sh mime XML DESKTOP     the MIME database built from XML: magic only, both headers,
#                                 and the desktop entry's MimeType= lists the type XML defines
#   check.sh copyright FILE       Debian's machine-readable copyright format, read strictly by
#                                 python3-debian: every file covered, every licence's text there
#   check.sh pkg-type XML DESKTOP MAKE_SAMPLES WINDOW TYPE_OF
#                                 the system's MIME database with XML added: a .pkg that
#                                 MAKE_SAMPLES makes is XML's type, WINDOW's desktop entry its
#                                 default application, and a .pkg starting with "xar!" stays
#                                 application/x-xar, both to GLib (gio) and to Qt (TYPE_OF)
#   check.sh man PAGE             groff's man macros with every warning, with nothing to say
#   check.sh version PAGE VERSION the page's footer, as man shows it, names Dorvane VERSION
#   check.sh help PAGE PROGRAM [COMMAND...]
#                                 PAGE names every option that PROGRAM --help and each
#                                 PROGRAM COMMAND --help show, and each COMMAND, and names no
#                                 long option that none of them shows
# A missing tool skips the check (exit 77), or fails it when DORVANE_REQUIRE_CHECKS=1 (CI).
set -euo pipefail
kind=$1
shift

lacking() {
  echo "check.sh: $1 not found (scripts/setup.sh installs it)"
  [ "${DORVANE_REQUIRE_CHECKS:-0}" = 1 ] && exit 1
  exit 77
}
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || lacking "$tool"
  done
}

# Runs a command that must succeed and print nothing.
quiet() {
  local out status=0
  out=$("$@" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ -n "$out" ]; then
    printf '%s\n' "$*" "$out" "exit status $status"
    exit 1
  fi
}

case $kind in
desktop)
  need desktop-file-validate
  quiet desktop-file-validate "$1"
  # The window speaks Russian, and so does its entry in the menus (the name may stay Latin).
  for key in Name GenericName Comment; do
    grep -q "^$key\[ru\]=." "$1" || { echo "no $key[ru]"; exit 1; }
  done
  for key in GenericName Comment; do
    LC_ALL=C.UTF-8 grep -qP "^$key\\[ru\\]=.*\\p{Cyrillic}" "$1" ||
      { echo "$key[ru] is not Russian"; exit 1; }
  done
  ;;
metainfo)
  need appstreamcli
  out=$(appstreamcli validate --no-net --pedantic --no-color "$1" 2>&1) || {
    printf '%s\n' "$out"
    exit 1
  }
  printf '%s\n' "$out"
  # Pedantic hints pass the validation; they must not be there either.
  if grep -E '^[EWIP]: ' <<<"$out"; then exit 1; fi
  ;;
mime)
  need xmllint update-mime-database
  xml=$1 desktop=$2
  quiet xmllint --noout "$xml"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  db=$work/mime # under a data folder named as searched, for no note that it is not
  mkdir -p "$db/packages"
  cp "$xml" "$db/packages/"
  XDG_DATA_HOME=$work XDG_DATA_DIRS=$work quiet update-mime-database "$db"
  types=$(xmllint --xpath '//*[local-name()="mime-type"]/@type' "$xml" | sed 's/.*type="\(.*\)"/\1/')
  [ "$types" = application/x-dorvane-zl ] || { echo "unexpected types: $types"; exit 1; }
  grep -q '^\[50:application/x-dorvane-zl\]$' "$db/magic" || { echo "no magic section"; exit 1; }
  for header in ZL01 ZL02; do
    grep -aqx ">0=.\{2\}$header" "$db/magic" || { echo "no magic for $header"; exit 1; }
  done
  # Claims no file name: .pkg and .dat belong to many formats.
  if grep -q 'x-dorvane-zl' "$db/globs2"; then
    echo "the type claims names:"
    grep 'x-dorvane-zl' "$db/globs2"
    exit 1
  fi
  listed=$(sed -n 's/^MimeType=//p' "$desktop")
  [[ ";$listed" == *";application/x-dorvane-zl;"* ]] || { echo "desktop entry lists '$listed'"; exit 1; }
  ;;
pkg-type)
  need xmllint update-mime-database update-desktop-database gio
  xml=$1 desktop=$2 make_samples=$3 window=$4 type_of=$5
  system=/usr/share/mime/packages/freedesktop.org.xml
  [ -f "$system" ] || lacking "$system"
  quiet xmllint --noout "$xml"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The system's own types, where application/x-xar comes from, and ours under its own name:
  # the order the files are read in decides between globs of one weight.
  mkdir -p "$work/data/mime/packages" "$work/data/applications" "$work/home" "$work/config" \
    "$work/files"
  cp "$system" "$xml" "$work/data/mime/packages/"
  cp "$desktop" "$work/data/applications/"
  # Both databases made as Debian's triggers make them when a package brings such files.
  XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/data quiet update-mime-database "$work/data/mime"
  quiet update-desktop-database "$work/data/applications"
  "$make_samples" "$work/files" >/dev/null
  # A xar archive's start: the signature, the header's size (28) and version (1), then zeros.
  printf 'xar!\x00\x1c\x00\x01' >"$work/files/x.pkg"
  head -c 300 /dev/zero >>"$work/files/x.pkg"
  # Nothing of this machine's user or system settings, no desktop's file services (GLib's own
  # reading of local files), and the window found as a desktop finds it, on PATH.
  export XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$work/data XDG_CONFIG_HOME=$work/config \
    XDG_CONFIG_DIRS=$work/config GIO_USE_VFS=local PATH="$(dirname "$window"):$PATH"
  expect() {
    local file=$work/files/$1 want=$2 gio qt
    gio=$(gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
    qt=$("$type_of" "$file")
    [ "$gio" = "$want" ] && [ "$qt" = "$want" ] ||
      { echo "$1: GLib says '$gio', Qt says '$qt', not $want"; exit 1; }
  }
  type=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$xml")
  expect common.pkg "$type"
  expect x.pkg application/x-xar
  listed=$(sed -n 's/^MimeType=//p' "$desktop")
  [[ ";$listed" == *";$type;"* ]] || { echo "desktop entry lists '$listed', not $type"; exit 1; }
  default=$(gio mime "$type" | sed -n 1p)
  [[ $default == *": $(basename "$desktop")" ]] || { echo "gio mime $type: $default"; exit 1; }
  ;;
copyright)
  # Debian's own reader, not a pattern of ours: the system's Python, which has it.
  /usr/bin/python3 -c 'import debian.copyright' 2>/dev/null || lacking python3-debian
  /usr/bin/python3 - "$1" <<'PYTHON'
import sys
import debian.copyright as dc

def fail(text):
    print(f"{sys.argv[1]}: {text}")
    sys.exit(1)

with open(sys.argv[1], encoding="utf-8") as f:
    try:
        # Strict: a Files paragraph without Copyright or License, or a field out of form, fails.
        c = dc.Copyright(f, strict=True)
    except (ValueError, dc.Error) as e:
        fail(e)
if not c.header.current_format():
    fail(f"Format is {c.header.format!r}, not the format's own address")
if c.header.upstream_name != "Dorvane":
    fail(f"Upstream-Name is {c.header.upstream_name!r}")
texts = {p.license.synopsis for p in c.all_license_paragraphs() if p.license.text.strip()}
for p in c.all_files_paragraphs():
    if not (p.copyright or "").strip():
        fail(f"Files: {' '.join(p.files)} names no copyright holder")
    if not p.license.text.strip() and p.license.synopsis not in texts:
        fail(f"no text for the licence {p.license.synopsis!r}")
for path in ("decompress/zemt.h", "ui/main.cpp", "docs/man/dorvane.1"):
    if c.find_files_paragraph(path) is None:
        fail(f"{path} is in no Files paragraph")
PYTHON
  ;;
man)
  need groff
  quiet groff -man -ww -z "$1"
  if grep -q '@[A-Z_]*@' "$1"; then echo "unfilled: $(grep '@[A-Z_]*@' "$1")"; exit 1; fi
  ;;
version)
  # The page is written by hand and the version is set once, in CMakeLists.txt: this keeps
  # the two from drifting apart.
  need groff
  page=$1 version=$2
  footer=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null | grep -v '^[[:space:]]*$' | tail -n 1)
  [[ $footer =~ ^Dorvane\ ([^ ]+)\  ]] && [ "${BASH_REMATCH[1]}" = "$version" ] || {
    echo "$page: the footer reads '$footer', not Dorvane $version (the .TH line's fourth field)"
    exit 1
  }
  ;;
help)
  page=$1 program=$2
  shift 2
  # The options a help text or a page shows: "-h", "--keep" (the page's "\-" read as "-").
  options() { grep -oE -- '(^|[][ ,"(|])--?[a-zA-Z][a-zA-Z0-9-]*' | sed 's/^[^-]*//' | sort -u; }
  helps=$("$program" --help 2>/dev/null)
  for command in "$@"; do
    helps+=$'\n'$("$program" "$command" --help 2>/dev/null)
    grep -qx "\.B $command" "$page" || { echo "the page has no command $command"; exit 1; }
  done
  shown=$(options <<<"$helps")
  named=$(sed 's/\\-/-/g' "$page" | options)
  [ -n "$shown" ] || { echo "$program --help shows no option"; exit 1; }
  missing=$(comm -23 <(echo "$shown") <(echo "$named"))
  [ -z "$missing" ] || { echo "the page lacks:" $missing; exit 1; }
  unknown=$(comm -13 <(echo "$shown") <(echo "$named") | grep -- '^--' || true)
  [ -z "$unknown" ] || { echo "the page names options no help shows:" $unknown; exit 1; }
  ;;
*)
  echo "check.sh: unknown kind '$kind'" >&2
  exit 2
  ;;
esac
echo "check.sh: $kind ok"
