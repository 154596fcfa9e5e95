#!/usr/bin/env bash
# Drives dorvane-cli's bash completion (the script given as $1) through a table of command
# lines and checks what it offers. Runs in a folder of its own with a stand-in dorvane-cli on
# PATH, whose `list` prints what LISTING holds and exits with LIST_STATUS.
set -uo pipefail
script=$(realpath "$1")
aux=$(mktemp -d)
trap 'rm -rf "$aux"' EXIT
work=$aux/work
mkdir -p "$work"
cd "$work"
mkdir -p bin out 'my games' tree/deep
touch common.pkg rus.dat 'my games/a.pkg'
cat >bin/dorvane-cli <<'STANDIN'
#!/bin/sh
echo "$*" >>"$CALLS"
[ "$1" = list ] || exit 2
printf '%s' "$LISTING"
exit "${LIST_STATUS:-0}"
STANDIN
chmod +x bin/dorvane-cli
export PATH="$work/bin:$PATH" CALLS="$aux/calls" LIST_STATUS=0
export LISTING='GRP  /
GRP  data/
FILE data/a.txt
GRP  data/maps/
ZL02 data/maps/world.map
FILE data/maps/small.map
FILE readme.txt
SKIP ../outside
KIND odd
GRP  Ресурсы/
FILE Ресурсы/Имена.txt
FILE my file (1).txt
'

# shellcheck source=/dev/null
source "$script"
complete -p dorvane-cli | grep -q -- '-F _dorvane_cli' || {
    echo "FAIL: no completion registered for dorvane-cli"
    exit 1
}

failures=0
# check "WORDS..." "EXPECTED...": the words as typed (a space escaped by a backslash stays in its
# word), the last one being completed; the offers are compared in byte order, one space apart.
check() {
    local line=$1 expected=$2 got word= i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        if [[ ${line:i:1} == '\' ]]; then
            word+=${line:i:2}
            ((i++))
        elif [[ ${line:i:1} == ' ' ]]; then
            COMP_WORDS+=("$word")
            word=
        else
            word+=${line:i:1}
        fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _dorvane_cli dorvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" \
        2>"$aux/stderr"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line' offered '$got', expected '$expected'"
        failures=$((failures + 1))
    elif [[ -s $work/stderr ]]; then
        echo "FAIL: '$line' wrote to standard error: $(cat "$aux/stderr")"
        failures=$((failures + 1))
    else
        echo "ok: '$line' -> '$got'"
    fi
}

# The first word: the commands and the two global options.
check "dorvane-cli " "--help --version list pkg zl"
check "dorvane-cli p" "pkg"
check "dorvane-cli l" "list"
check "dorvane-cli --v" "--version"
check "dorvane-cli unknown " ""

# Each command's options, wherever they stand before "--".
check "dorvane-cli pkg -" "--addr --keep --raw"
check "dorvane-cli pkg --r" "--raw"
check "dorvane-cli pkg common.pkg out --k" "--keep"
check "dorvane-cli zl -" "--addr"
check "dorvane-cli list -" "--long"
check "dorvane-cli list --long -" "--long"

# ARCHIVE and FILE take files (folders too, to go down to them); DEST takes folders only.
check "dorvane-cli pkg " "bin common.pkg my games out rus.dat tree"
check "dorvane-cli pkg c" "common.pkg"
check "dorvane-cli pkg --addr --raw r" "rus.dat"
check "dorvane-cli pkg my" "my games"
check "dorvane-cli zl rus.dat " "bin my games out tree"
check "dorvane-cli zl rus.dat t" "tree"
check "dorvane-cli zl rus.dat tree/" "tree/deep"
check "dorvane-cli pkg --keep common.pkg o" "out"
check "dorvane-cli list " "bin common.pkg my games out rus.dat tree"
check "dorvane-cli list common.pkg " ""
check "dorvane-cli zl rus.dat out " ""
# After "--" a word starting with '-' is an operand, not an option.
check "dorvane-cli zl -- -" ""

# PATH words after DEST come from `dorvane-cli list ARCHIVE`, one level at a time.
: >"$CALLS"
check "dorvane-cli pkg common.pkg out " "data/ my\\ file\\ \\(1\\).txt odd readme.txt Ресурсы/"
grep -qx "list common.pkg" "$CALLS" || {
    echo "FAIL: the listing was not asked for as 'list common.pkg': $(cat "$CALLS")"
    failures=$((failures + 1))
}
check "dorvane-cli pkg common.pkg out d" "data/"
check "dorvane-cli pkg common.pkg out data/" "data/a.txt data/maps/"
check "dorvane-cli pkg common.pkg out data/maps/w" "data/maps/world.map"
check "dorvane-cli pkg --raw common.pkg out readme.txt data/m" "data/maps/"
check "dorvane-cli pkg common.pkg out Ресурсы/" "Ресурсы/Имена.txt"
check "dorvane-cli pkg common.pkg out my\\ f" "my\\ file\\ \\(1\\).txt"
check "dorvane-cli pkg common.pkg out ../" ""
check "dorvane-cli pkg common.pkg out x" ""

# A listing that fails offers nothing and says nothing, whatever it printed.
LIST_STATUS=1
check "dorvane-cli pkg common.pkg out " ""
check "dorvane-cli pkg common.pkg out d" ""
LIST_STATUS=0
rm bin/dorvane-cli
check "dorvane-cli pkg common.pkg out d" ""

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
