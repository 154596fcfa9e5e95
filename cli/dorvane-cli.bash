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

# Backslash-escapes the characters the shell would take apart in an archive path.
_dorvane_cli_escape() {
    local s=$1 out= c i
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        case $c in
        [][\ \'\"\\\$\`\(\)\&\;\|\<\>\*\?\{\}\!\#~] | $'\t') out+=\\$c ;;
        *) out+=$c ;;
        esac
    done
    printf '%s\n' "$out"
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

# Completes an archive path from `dorvane-cli list ARCHIVE`, one level at a time, groups with
# their trailing '/'. Says nothing when the command fails.
_dorvane_cli_archive_paths() {
    local archive=$1 cur listing line path rest
    cur=$(_dorvane_cli_dequote "${COMP_WORDS[COMP_CWORD]}")
    [[ $archive == "~/"* ]] && archive=$HOME/${archive#"~/"}
    [[ $archive == -* ]] && archive=./$archive
    listing=$(command dorvane-cli list "$archive" 2>/dev/null </dev/null) || return 0
    COMPREPLY=()
    local groups=0
    while IFS= read -r line; do
        # "TAG  path": a four-letter tag, a space, the path. SKIP names lead outside DEST.
        [[ ${#line} -gt 5 && ${line:0:4} != SKIP ]] || continue
        path=${line:5}
        [[ $path == "$cur"* && $path != / ]] || continue
        [[ $path == */ && $path == "$cur" ]] && continue # typed in full: its contents follow
        rest=${path#"$cur"}
        rest=${rest%/}
        [[ $rest == */* ]] && continue
        [[ $path == */ ]] && groups=1
        COMPREPLY+=("$(_dorvane_cli_escape "$path")")
    done <<<"$listing"
    # After a group, the next level follows without a space.
    ((groups)) && compopt -o nospace 2>/dev/null
    return 0
}

_dorvane_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "pkg zl list --help --version" -- "$cur")
        return 0
    fi

    local command=${COMP_WORDS[1]} options
    case $command in
    pkg) options="--addr --raw --keep" ;;
    zl) options="--addr" ;;
    list) options="--long" ;;
    *) return 0 ;;
    esac

    # The operands before the word being typed; options may stand anywhere before "--".
    local operands=() ended=0 i word
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((!ended)) && [[ $word == -- ]]; then
            ended=1
        elif ((ended)) || [[ $word != -* ]]; then
            operands+=("$word")
        fi
    done
    if ((!ended)) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi

    case $command:${#operands[@]} in
    pkg:0 | zl:0 | list:0) _dorvane_cli_files ;;
    pkg:1 | zl:1) _dorvane_cli_files -d ;;
    pkg:*) _dorvane_cli_archive_paths "${operands[0]}" ;;
    esac
    return 0
}

complete -F _dorvane_cli dorvane-cli
