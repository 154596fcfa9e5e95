#!/usr/bin/env bash
# Formats every tracked C++ file with clang-format (.clang-format), in place; with --check, only
# names the files whose formatting differs and fails. Either way it names the files whose first
# line is not the one-line comment that says what the file holds, and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "format.sh: unknown option '$1'" >&2; exit 2 ;;
esac
# On a fresh machine (CI runs this first) clang-format comes with the other packages.
command -v clang-format >/dev/null || scripts/setup.sh

files=()
while IFS= read -r f; do
  [ -f "$f" ] && files+=("$f") # a file deleted but not yet committed is no longer there to check
done < <(git ls-files -- '*.h' '*.cpp')
status=0

if [ "$check" -eq 1 ]; then
  differ=()
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
  done
  if [ ${#differ[@]} -gt 0 ]; then
    echo "format.sh: not formatted (scripts/format.sh formats them):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    status=1
  fi
else
  clang-format -i "${files[@]}"
fi

# A newcomer reads the first line of a file to know what it holds without opening the rest.
unheaded=()
for f in "${files[@]}"; do
  IFS= read -r first < "$f" || first=
  [[ "$first" == "// "* ]] || unheaded+=("$f")
done
if [ ${#unheaded[@]} -gt 0 ]; then
  echo "format.sh: line 1 is not a '// ' comment saying what the file holds:" >&2
  printf '  %s\n' "${unheaded[@]}" >&2
  status=1
fi
exit "$status"
