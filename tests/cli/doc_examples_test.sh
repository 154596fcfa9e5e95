#!/usr/bin/env bash
# Runs the command-line examples of the README and the man page as written, on the sample files:
#   doc_examples_test.sh SOURCE_DIR DORVANE_CLI MAKE_SAMPLES
# A README example ("$ command" lines, each followed by the output it shows) must print exactly
# what it shows, and end with 0 unless it shows an error line. A man page example must end with 0.
# "$EDITOR FILE..." and "... edit PATH ..." lines change the files they name, as a user would.
set -uo pipefail
source_dir=$1
cli=$(realpath "$2")
make_samples=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir -p "$bin"
ln -s "$cli" "$bin/dorvane-cli"
# The editor a user would run: each file it is given gains a line.
cat >"$bin/edit" <<'EOF'
#!/usr/bin/env bash
for f; do echo "edited" >>"$f"; done
EOF
chmod +x "$bin/edit"
export PATH=$bin:$PATH EDITOR=edit LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A fresh folder for each example, holding the sample archive and ZL file, and a home of its own.
fresh() {
  rm -rf "$work/run"
  mkdir -p "$work/run/home"
  "$make_samples" "$work/run" >/dev/null || fail "the samples could not be made"
  export HOME=$work/run/home
  cp "$work/run/common.pkg" "$work/run/rus.dat" "$HOME/"
}

# check NAME COMMAND EXPECTED: runs COMMAND in the example's folder and compares its output.
check() {
  local name=$1 command=$2 expected=$3 actual status
  actual=$(cd "$work/run" && bash -c "$command" 2>&1)
  status=$?
  if [[ "$actual" != "$expected" ]]; then
    fail "$name: $command"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2
  fi
  if [[ $status -ne 0 && "$expected" != *"dorvane-cli: "* ]]; then
    fail "$name: $command ended with $status"
  fi
}

# The README: every fenced block that holds "$ " lines is one example, run from the start.
readme_examples=0
command="" expected="" in_block=false has_commands=false
while IFS= read -r line; do
  if [[ "$line" == '```'* ]]; then
    if $in_block && $has_commands; then
      [[ -n "$command" ]] && check README "$command" "$expected"
    fi
    in_block=$([[ $in_block == true ]] && echo false || echo true)
    command="" expected="" has_commands=false
    $in_block && fresh
    continue
  fi
  $in_block || continue
  if [[ "$line" == '$ '* ]]; then
    [[ -n "$command" ]] && check README "$command" "$expected"
    if ! $has_commands; then
      readme_examples=$((readme_examples + 1))
    fi
    has_commands=true
    command=${line#\$ } expected=""
  elif [[ -n "$command" ]]; then
    expected+=${expected:+$'\n'}$line
  fi
done <"$source_dir/README.md"
[[ $readme_examples -gt 0 ]] || fail "no example found in the README"

# The man page's EXAMPLES: each ".EX" block is one example.
man_examples=0
in_examples=false in_block=false
while IFS= read -r line; do
  case "$line" in
  .SH\ EXAMPLES*) in_examples=true ;;
  .SH*) in_examples=false ;;
  .EX) $in_examples && { in_block=true; fresh; man_examples=$((man_examples + 1)); } ;;
  .EE) in_block=false ;;
  *)
    $in_block || continue
    line=${line//\\-/-}
    line=${line//\\(aq/\'}
    if [[ "$line" == '\&... edit '* ]]; then
      # "... edit ~/work/rus.dat ..." or "... edit files below ~/mod ...": the named file, or
      # every file below the named folder.
      target=${line#*edit }
      target=${target#files below }
      target=${target% ...}
      target=${target/#\~/$HOME}
      (cd "$work/run" && find "$target" -type f -exec edit {} +) || fail "man: cannot edit $target"
    else
      actual=$(cd "$work/run" && bash -c "$line" 2>&1) || fail "man: $line ended with $?: $actual"
    fi
    ;;
  esac
done <"$source_dir/docs/man/dorvane-cli.1"
[[ $man_examples -gt 0 ]] || fail "no example found in the man page"

echo "README examples: $readme_examples, man page examples: $man_examples, failures: $failures"
[[ $failures -eq 0 ]]
