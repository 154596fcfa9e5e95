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
cat -- "$2" >/dev/null # opened as the program opens it
# An endless listing stands for one longer than any shell should hold.
[ -z "${ENDLESS:-}" ] || exec yes "FILE $ENDLESS"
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

# check_word NAME: the only offer for the listing's one path, typed up to its first character,
# is read back by the shell as NAME itself.
check_word() {
    local name=$1 word
    COMP_WORDS=(dorvane-cli pkg common.pkg out "${name:0:1}")
    [[ ${name:0:1} == [\$\`\'\"\!\#\~\\] ]] && COMP_WORDS[4]=\\${name:0:1}
    COMP_CWORD=4
    COMPREPLY=()
    _dorvane_cli 2>"$aux/stderr"
    if ((${#COMPREPLY[@]} != 1)); then
        echo "FAIL: '$name' offered ${#COMPREPLY[@]} words: ${COMPREPLY[*]}"
        failures=$((failures + 1))
        return
    fi
    eval "set -- ${COMPREPLY[0]}"
    if (($# != 1)) || [[ $1 != "$name" ]]; then
        echo "FAIL: '$name' offered '${COMPREPLY[0]}', which the shell reads as '$*'"
        failures=$((failures + 1))
    else
        echo "ok: '$name' -> '${COMPREPLY[0]}'"
    fi
}

# check_line "WORDS..." "RESULT...": the one offer for the last word, put in its place, makes a
# command line that the shell reads as RESULT's words.
check_line() {
    local line=$1 expected=$2
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _dorvane_cli 2>"$aux/stderr"
    if ((${#COMPREPLY[@]} != 1)); then
        echo "FAIL: '$line' offered ${#COMPREPLY[@]} words: ${COMPREPLY[*]}"
        failures=$((failures + 1))
        return
    fi
    eval "set -- ${COMP_WORDS[*]:0:COMP_CWORD} ${COMPREPLY[0]}"
    if [[ $* != "$expected" ]]; then
        echo "FAIL: '$line' became '$*', expected '$expected'"
        failures=$((failures + 1))
    else
        echo "ok: '$line' -> '$*'"
    fi
}

# check_shown NAME SHOWN: the listing shows the archive's NAME as SHOWN (a control character as
# '?'); the only offer, typed up to its first character, is read by the shell as a path that
# matches NAME as the program matches one, character by character.
check_shown() {
    local name=$1 shown=$2 LC_ALL=C.UTF-8
    COMP_WORDS=(dorvane-cli pkg common.pkg out "${shown:0:1}")
    COMP_CWORD=4
    COMPREPLY=()
    LISTING="FILE $shown"$'\n' _dorvane_cli 2>"$aux/stderr"
    if ((${#COMPREPLY[@]} != 1)); then
        echo "FAIL: '$shown' offered ${#COMPREPLY[@]} words: ${COMPREPLY[*]}"
        failures=$((failures + 1))
        return
    fi
    eval "set -- ${COMPREPLY[0]}"
    # shellcheck disable=SC2053 # the word is matched as a pattern, as the program matches it
    if (($# != 1)) || [[ $name != $1 ]]; then
        echo "FAIL: '$shown' offered '${COMPREPLY[0]}', which does not match its name"
        failures=$((failures + 1))
    else
        echo "ok: '$shown' -> '${COMPREPLY[0]}'"
    fi
}

# The first word: the commands and the two global options.
check "dorvane-cli " "--help --version list pack-zl pkg repack test test-zl zl"
check "dorvane-cli p" "pack-zl pkg"
check "dorvane-cli r" "repack"
check "dorvane-cli l" "list"
check "dorvane-cli t" "test test-zl"
check "dorvane-cli --v" "--version"
check "dorvane-cli unknown " ""

# Each command's options, wherever they stand before "--".
check "dorvane-cli pkg -" "--addr --each --keep --raw"
check "dorvane-cli pkg --r" "--raw"
check "dorvane-cli pkg common.pkg out --k" "--keep"
check "dorvane-cli zl -" "--addr"
check "dorvane-cli list -" "--json --long --sum"
check "dorvane-cli list --long -" "--json --long --sum"
check "dorvane-cli test -" "--addr"
check "dorvane-cli test-zl -" "--addr"
check "dorvane-cli pack-zl -" "--level --zl01"
check "dorvane-cli repack -" "--add --level"
# The level takes a number, which is no operand.
check "dorvane-cli repack --level " "0 1 10 11 12 2 3 4 5 6 7 8 9"
check "dorvane-cli pack-zl --level 1" "1 10 11 12"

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
# The commands of many files offer files for every operand; --each takes DEST first.
check "dorvane-cli test common.pkg " "bin common.pkg my games out rus.dat tree"
check "dorvane-cli test-zl rus.dat r" "rus.dat"
check "dorvane-cli pkg --each " "bin my games out tree"
check "dorvane-cli pkg --each out " "bin common.pkg my games out rus.dat tree"
check "dorvane-cli pkg out --each common.pkg c" "common.pkg"
check "dorvane-cli zl rus.dat out " ""
# pack-zl takes two files; repack an archive, a folder and the archive to write.
check "dorvane-cli pack-zl r" "rus.dat"
check "dorvane-cli pack-zl --level 9 rus.dat " "bin common.pkg my games out rus.dat tree"
check "dorvane-cli pack-zl rus.dat new.dat " ""
check "dorvane-cli repack --level 9 c" "common.pkg"
check "dorvane-cli repack common.pkg " "bin my games out tree"
check "dorvane-cli repack common.pkg --level 3 out c" "common.pkg"
check "dorvane-cli repack common.pkg out new.pkg " ""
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

# Names that the shell would take apart, expand or run are offered so that the word the shell
# then reads is the name itself, and nothing runs.
# shellcheck disable=SC2016 # the names are meant literally
hostile=('a$(touch ran1)b' 'a`touch ran2`b' "q'x\"y" 'g*?[x]{1,2}' 'h!#~;&|<>' 'back\slash' '$HOME')
for name in "${hostile[@]}"; do
    LISTING="FILE $name"$'\n' check_word "$name"
done
[[ ! -e ran1 && ! -e ran2 ]] || {
    echo "FAIL: completing a name ran a command"
    failures=$((failures + 1))
}

# Control characters show as '?' in the listing, one for each character: the path offered
# matches the name they stand for.
check_shown $'tab\tname' 'tab?name'
check_shown $'\e[31mred' '?[31mred'
check_shown $'two\nlines' 'two?lines'
check_shown $'\xc2\x9b2J \xc2\x85' '?2J ?'
check_shown $'\x7f' '?'

# A name starting with '-' stays an operand: after "--", typed or offered along, or, for a file,
# as "./" and the name.
LISTING='GRP  /
FILE -x
GRP  -g/
FILE -g/-y
FILE data
'
check_line "dorvane-cli pkg common.pkg out -x" "dorvane-cli pkg common.pkg out -- -x"
check_line "dorvane-cli pkg --raw common.pkg out -g/" "dorvane-cli pkg --raw common.pkg out -- -g/-y"
check_line "dorvane-cli pkg common.pkg out -- -x" "dorvane-cli pkg common.pkg out -- -x"
check "dorvane-cli pkg common.pkg out -" "-- -g/ -- -x --addr --each --keep --raw"
check "dorvane-cli pkg common.pkg out -- -" "-g/ -x"
check "dorvane-cli pkg common.pkg out " "-- -g/ -- -x data"
touch -- -a.pkg
mkdir -- -out
check_line "dorvane-cli pkg -a" "dorvane-cli pkg ./-a.pkg"
check_line "dorvane-cli pkg ./-a.pkg -o" "dorvane-cli pkg ./-a.pkg ./-out"
check_line "dorvane-cli repack common.pkg -o" "dorvane-cli repack common.pkg ./-out"
check_line "dorvane-cli pkg -- -a" "dorvane-cli pkg -- -a.pkg"
check "dorvane-cli pkg -" "--addr --each --keep --raw ./-a.pkg ./-out"
check "dorvane-cli zl rus.dat " "./-out bin my games out tree"
rm -r -- -a.pkg -out

# A listing too long to hold (a hostile archive's), and an archive that is a pipe, offer nothing
# and end.
bounded() {
    local what=$1 got
    # shellcheck disable=SC2016 # the child shell expands it
    got=$(timeout 60 bash --norc --noprofile -c 'source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _dorvane_cli
        printf "%s\n" "${COMPREPLY[@]}"' - "$script" "${@:2}" 2>&1)
    local status=$?
    if ((status != 0)) || [[ -n $got ]]; then
        echo "FAIL: $what: status $status, offered '$got'"
        failures=$((failures + 1))
    else
        echo "ok: $what offers nothing"
    fi
}
ENDLESS=data/x bounded "an endless listing" dorvane-cli pkg common.pkg out d
mkfifo pipe.pkg
bounded "an archive that is a pipe" dorvane-cli pkg pipe.pkg out d
rm pipe.pkg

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
