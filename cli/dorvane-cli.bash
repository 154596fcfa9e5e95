# Bash completion for dorvane-cli. Self-contained: it uses bash-completion's _filedir where that
# is loaded (for its quoting and ~ handling) and compgen otherwise.

# Completes files (or, with -d, folders only) for the word being typed.
_dorvane_cli_files() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if declare -F _filedir >/dev/null; then
        _filedir "$@"
        return
    fi
    compopt -o filenames 2>/dev/null
    if [[ ${1:-} == -d ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}

# The word as typed, less an opening quote and the backslashes that escape characters.
_dorvane_cli_dequote() {
    local s=$1 out= i
    [[ $s == [\'\"]* ]] && s=${s:1}
    for ((i = 0; i < ${#s}; i++)); do
        [[ ${s:i:1} == \\ ]] && ((i++))
        out+=${s:i:1}
    done
    printf '%s\n' "$out"
}

# A listing longer than this offers nothing: a catalogue within the archive's limits can list
# gigabytes (a thousand nested groups of long names), which the shell must never wait for.
_dorvane_cli_listing_cap=$((64 << 20))

# Completes an archive path from `dorvane-cli list ARCHIVE`, one level at a time, groups with
# their trailing '/'. Says nothing when the command fails or its listing is too long. With
# `ended` 0 (no "--" typed yet), a path starting with '-' is offered after a "--" of its own,
# so that it stays an operand. A '?' in the listing may stand for a control character the
# program shows so: it is left a '?', which the program matches against any one character.
_dorvane_cli_archive_paths() {
    local archive=$1 ended=$2 cur offers
    cur=$(_dorvane_cli_dequote "${COMP_WORDS[COMP_CWORD]}")
    [[ $archive == "~/"* ]] && archive=$HOME/${archive#"~/"}
    [[ $archive == -* ]] && archive=./$archive
    # A pipe or a device would keep the listing waiting, and the shell with it.
    [[ -f $archive ]] || return 0
    # Filtered and escaped by awk as it streams past, so that the shell holds only the offers
    # and takes no time over each line. Lines are "TAG  path": a four-letter tag, a space, the
    # path; SKIP names lead outside DEST. Offered: the paths one level below what was typed.
    # shellcheck disable=SC2016 # awk's own program
    offers=$(
        command dorvane-cli list "$archive" 2>/dev/null </dev/null |
            head -c $((_dorvane_cli_listing_cap + 1)) |
            CUR=$cur CAP=$_dorvane_cli_listing_cap ENDED=$ended LC_ALL=C awk '
                BEGIN { cur = ENVIRON["CUR"]; cap = ENVIRON["CAP"] + 0; ended = ENVIRON["ENDED"] }
                {
                    total += length($0) + 1
                    if (total > cap) exit 1
                    if (length($0) <= 5 || substr($0, 1, 4) == "SKIP") next
                    path = substr($0, 6)
                    if (path == "/" || index(path, cur) != 1) next
                    if (path == cur && path ~ /\/$/) next # typed in full: its contents follow
                    rest = substr(path, length(cur) + 1)
                    sub(/\/$/, "", rest)
                    if (index(rest, "/")) next
                    # Backslashes before the characters the shell would take apart.
                    gsub(/[][ \t\047"\\$`()&;|<>*?{}!#~]/, "\\\\&", path)
                    if (!ended && substr(path, 1, 1) == "-") path = "-- " path
                    print path
                }'
        status=("${PIPESTATUS[@]}")
        ((status[0] == 0 && status[2] == 0))
    ) || return 0
    COMPREPLY=()
    [[ -n $offers ]] || return 0
    mapfile -t COMPREPLY <<<"$offers"
    # After a group, the next level follows without a space.
    [[ $offers == */ || $offers == */$'\n'* ]] && compopt -o nospace 2>/dev/null
    return 0
}

_dorvane_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "pkg zl list test test-zl pack-zl repack --help --version" -- "$cur")
        return 0
    fi

    local command=${COMP_WORDS[1]} options
    case $command in
    pkg) options="--addr --raw --keep --each" ;;
    zl | test | test-zl) options="--addr" ;;
    list) options="--long --json --sum" ;;
    pack-zl) options="--zl01 --level" ;;
    repack) options="--add --level" ;;
    *) return 0 ;;
    esac
    # The level's own word.
    if [[ ${COMP_WORDS[COMP_CWORD - 1]} == --level ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(echo {0..12})" -- "$cur")
        return 0
    fi

    # The operands before the word being typed; options may stand anywhere before "--".
    local operands=() ended=0 each=0 i word
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        ((!ended)) && [[ $word == --each ]] && each=1
        if ((!ended)) && [[ $word == -- ]]; then
            ended=1
        elif ((!ended)) && [[ $word == --level ]]; then
            ((i++)) # its value is no operand
        elif ((ended)) || [[ $word != -* ]]; then
            operands+=("$word")
        fi
    done
    # A word starting with '-' before "--" is an option; an operand of that name is offered
    # too, made one that does not start so.
    local named=()
    ((!ended)) && [[ $cur == -* ]] && mapfile -t named < <(compgen -W "$options" -- "$cur")

    local files=1
    # With --each, DEST comes first and every operand after it is an archive.
    ((each)) && [[ $command == pkg ]] && command=pkg-each
    case $command:${#operands[@]} in
    pkg-each:0) _dorvane_cli_files -d ;;
    pkg-each:* | test:* | test-zl:*) _dorvane_cli_files ;;
    pkg:0 | zl:0 | list:0 | pack-zl:[01] | repack:[02]) _dorvane_cli_files ;;
    pkg:1 | zl:1 | repack:1) _dorvane_cli_files -d ;;
    pkg:*) files=0 && _dorvane_cli_archive_paths "${operands[0]}" "$ended" ;;
    *) files=0 ;;
    esac
    if ((files && !ended)); then
        # The same file: "./" keeps it from being read as an option.
        for i in "${!COMPREPLY[@]}"; do
            [[ ${COMPREPLY[i]} == -* ]] && COMPREPLY[i]=./${COMPREPLY[i]}
        done
    fi
    COMPREPLY=("${named[@]}" "${COMPREPLY[@]}")
    return 0
}

complete -F _dorvane_cli dorvane-cli
