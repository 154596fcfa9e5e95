#!/usr/bin/env bash
# Plants one-line faults ("mutants") in the production code, one at a time, and runs the release
# tests against each: a mutant is killed when a test fails or times out, survives when all pass.
# The kill ratio says how much of the behaviour the tests pin down; each survivor names a
# behaviour no test would notice breaking.
#
#   scripts/mutants.sh [--list FILE] [--timeout SECONDS] [--check] [ID...]
#
# The mutants are listed in tests/mutants/mutants.txt (its head tells the format). IDs, when
# given, run just those. --check only checks that every mutant applies (its text occurs exactly
# once in a file that is built), building and running nothing.
#
# The work tree is never changed: the sources are copied to build/mutants/src (only files that
# differ, so that the build there stays incremental), each mutant is applied to that copy and
# taken out again, and the copy is built in build/mutants/build as scripts/build.sh builds a
# release. Before the mutants, the unchanged copy must build and pass every test, or nothing
# would be measured. A mutant that does not compile is "stillborn" and left out of the ratio; one
# whose text is not found exactly once, or whose file no build uses, is "broken": fix the list.
# A test that fails is run once more; a failure that does not repeat is no kill. Each mutant's
# build and test output stays in build/mutants/logs/.
set -euo pipefail
shopt -u patsub_replacement 2>/dev/null || true # '&' in a replacement is a literal '&'

cd "$(dirname "$0")/.."
root=$PWD
list=tests/mutants/mutants.txt
timeout=120
check_only=false
filter=()
while [ $# -gt 0 ]; do
  case "$1" in
    --list) list=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --check) check_only=true; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "mutants.sh: unknown option '$1'" >&2; exit 2 ;;
    *) filter+=("$1"); shift ;;
  esac
done
[ -f "$list" ] || { echo "mutants.sh: no mutant list '$list'" >&2; exit 2; }

work=$root/build/mutants
src=$work/src
build=$work/build
logs=$work/logs
mkdir -p "$src" "$logs"

# One run at a time: two would apply their mutants to the same copy.
exec 9>"$work/lock"
flock -n 9 || { echo "mutants.sh: another run holds $work/lock" >&2; exit 2; }

# --- the mutant list -------------------------------------------------------------------------

ids=() files=() finds=() replaces=() whys=()
parse_list() {
  local line key value n=-1 lineno=0
  local -A seen=()
  while IFS= read -r line || [ -n "$line" ]; do
    lineno=$((lineno + 1))
    [[ "$line" == \#* ]] && continue
    if [[ "$line" =~ ^[[:space:]]*$ ]]; then
      continue
    fi
    if [[ ! "$line" =~ ^([a-z+]+):(.*)$ ]]; then
      echo "mutants.sh: $list:$lineno: not 'key: value'" >&2
      exit 2
    fi
    key=${BASH_REMATCH[1]}
    value=${BASH_REMATCH[2]}
    value=${value# } # the one space after the colon; any more is part of the text
    if [ "$key" = id ]; then
      n=$((n + 1))
      if [ -n "${seen[$value]:-}" ]; then
        echo "mutants.sh: $list:$lineno: id '$value' used twice" >&2
        exit 2
      fi
      seen[$value]=1
      ids[n]=$value files[n]='' finds[n]='' replaces[n]='' whys[n]=''
      continue
    fi
    if [ "$n" -lt 0 ]; then
      echo "mutants.sh: $list:$lineno: '$key' before the first id" >&2
      exit 2
    fi
    case "$key" in
      file) files[n]=$value ;;
      find) finds[n]=$value ;;
      find+) finds[n]+=$'\n'$value ;;
      replace) replaces[n]=$value ;;
      replace+) replaces[n]+=$'\n'$value ;;
      why) whys[n]=$value ;;
      *) echo "mutants.sh: $list:$lineno: unknown key '$key'" >&2; exit 2 ;;
    esac
  done <"$list"
}
parse_list
for i in "${!ids[@]}"; do
  if [ -z "${files[i]}" ] || [ -z "${finds[i]}" ]; then
    echo "mutants.sh: mutant '${ids[i]}' lacks a file or a find text" >&2
    exit 2
  fi
done
for id in "${filter[@]}"; do
  found=false
  for known in "${ids[@]}"; do [ "$known" = "$id" ] && found=true; done
  $found || { echo "mutants.sh: no mutant '$id' in $list" >&2; exit 2; }
done

selected() {
  local id
  [ ${#filter[@]} -eq 0 ] && return 0
  for id in "${filter[@]}"; do [ "$id" = "$1" ] && return 0; done
  return 1
}

# --- the scratch copy ------------------------------------------------------------------------

# Brings the copy to the work tree as it stands, committed or not; unchanged files keep their
# times, so that only what changed is built again.
sync_copy() {
  local f
  local -A want=()
  while IFS= read -r -d '' f; do
    [ -e "$f" ] || [ -L "$f" ] || continue # deleted from the work tree, not yet from git
    want[$f]=1
    if [ -L "$f" ] || [ -L "$src/$f" ] || ! cmp -s "$f" "$src/$f"; then
      mkdir -p "$src/$(dirname "$f")"
      rm -f "$src/$f"
      cp -P "$f" "$src/$f"
    fi
  done < <(git ls-files -z --cached --others --exclude-standard)
  while IFS= read -r -d '' f; do
    f=${f#"$src"/}
    [ -n "${want[$f]:-}" ] || rm -f "$src/$f"
  done < <(find "$src" \( -type f -o -type l \) -print0)
}

# The file under mutation and its text, while it is mutated: put back on any exit.
mutated='' original=''
restore() {
  if [ -n "$mutated" ]; then
    # Written afresh, so newer than what the mutant built: the next build takes it up.
    printf '%s' "$original" >"$src/$mutated"
    mutated=''
  fi
}
trap restore EXIT
trap 'restore; exit 130' INT
trap 'restore; exit 143' TERM

# How often `needle` occurs in the file's text.
occurrences() {
  local rest=$1 needle=$2 count=0
  while [[ "$rest" == *"$needle"* ]]; do
    count=$((count + 1))
    rest=${rest#*"$needle"}
  done
  echo "$count"
}

read_file() { # into the variable named $2, trailing newlines kept
  local content_
  content_=$(cat "$1"; printf x)
  printf -v "$2" '%s' "${content_%x}"
}

# Whether a build compiles the file: a source file must be in the compile database; a header
# is taken as used.
built() {
  case "$1" in
    *.cpp|*.c|*.cc) grep -qF "\"file\": \"$src/$1\"" "$build/compile_commands.json" ;;
    *) return 0 ;;
  esac
}

configure() {
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$logs/configure.log" 2>&1 ||
      { echo "mutants.sh: configuring failed, see $logs/configure.log" >&2; exit 1; }
  fi
}

build_copy() { # log file
  cmake --build "$build" -j "$(nproc)" >"$1" 2>&1
}

run_tests() { # log file; fails when a test failed
  (cd "$build" && QT_QPA_PLATFORM=offscreen \
     ctest -j "$(nproc)" --timeout "$timeout" --stop-on-failure --output-on-failure) >"$1" 2>&1
}

# The tests that just failed, once more: a test that fails by timing alone (the machine busy)
# must not count as a kill.
rerun_failed() { # log file; fails when a test failed again
  (cd "$build" && QT_QPA_PLATFORM=offscreen \
     ctest --rerun-failed --timeout "$timeout" --output-on-failure) >"$1" 2>&1
}

# The tests a run's log names as failed or timed out, comma-separated: from ctest's closing
# list, or else from the lines of the tests themselves.
failed_tests() {
  local names
  names=$(sed -n '/^The following tests FAILED:/,$p' "$1" |
            sed -nE 's/^[[:space:]]*[0-9]+ - (.+) \([^()]*\)$/\1/p')
  [ -n "$names" ] ||
    names=$(sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) .*\*\*\*.*$/\1/p' "$1")
  printf '%s\n' "$names" | sed '/^$/d' | paste -sd, - | sed 's/,/, /g'
}

text=''
sync_copy
configure

if $check_only; then
  bad=0
  for i in "${!ids[@]}"; do
    selected "${ids[i]}" || continue
    f=${files[i]}
    if [ ! -f "$src/$f" ]; then
      echo "${ids[i]}: broken (no file $f)"; bad=$((bad + 1)); continue
    fi
    read_file "$src/$f" text
    n=$(occurrences "$text" "${finds[i]}")
    if [ "$n" -ne 1 ]; then
      echo "${ids[i]}: broken (its text occurs $n times in $f)"; bad=$((bad + 1))
    elif ! built "$f"; then
      echo "${ids[i]}: broken ($f is not built here)"; bad=$((bad + 1))
    fi
  done
  echo "checked: $bad broken"
  [ "$bad" -eq 0 ] && exit 0
  exit 1
fi

echo "== baseline: the unchanged sources"
if ! build_copy "$logs/baseline.build.log"; then
  echo "mutants.sh: the unchanged sources do not build, see $logs/baseline.build.log" >&2
  exit 1
fi
if ! run_tests "$logs/baseline.test.log"; then
  flaky=$(failed_tests "$logs/baseline.test.log")
  if ! rerun_failed "$logs/baseline.retest.log"; then
    echo "mutants.sh: the unchanged sources fail tests ($flaky), see $logs/baseline.test.log" >&2
    exit 1
  fi
  echo "baseline: $flaky failed once, then passed (see $logs/baseline.test.log)"
  # The rest of the suite, which the failure stopped.
  if ! run_tests "$logs/baseline.test.log"; then
    echo "mutants.sh: the unchanged sources fail tests" \
         "($(failed_tests "$logs/baseline.test.log")), see $logs/baseline.test.log" >&2
    exit 1
  fi
fi
echo "baseline passes"

killed=0 survived=0 stillborn=0 broken=0
survivors=() stillborns=() brokens=()
total=0
for i in "${!ids[@]}"; do selected "${ids[i]}" && total=$((total + 1)); done
at=0
for i in "${!ids[@]}"; do
  id=${ids[i]} f=${files[i]}
  selected "$id" || continue
  at=$((at + 1))
  tag="[$at/$total] $id ($f)"
  if [ ! -f "$src/$f" ]; then
    echo "$tag: broken: no such file"
    broken=$((broken + 1)); brokens+=("$id"); continue
  fi
  read_file "$src/$f" text
  n=$(occurrences "$text" "${finds[i]}")
  if [ "$n" -ne 1 ]; then
    echo "$tag: broken: its text occurs $n times"
    broken=$((broken + 1)); brokens+=("$id"); continue
  fi
  if ! built "$f"; then
    echo "$tag: broken: the file is not built here"
    broken=$((broken + 1)); brokens+=("$id"); continue
  fi
  started=$SECONDS
  mutated=$f original=$text
  printf '%s' "${text/"${finds[i]}"/"${replaces[i]}"}" >"$src/$f"
  if ! build_copy "$logs/$id.build.log"; then
    restore
    echo "$tag: STILLBORN (does not compile, see $logs/$id.build.log)"
    stillborn=$((stillborn + 1)); stillborns+=("$id"); continue
  fi
  outcome=survived
  rm -f "$logs/$id.retest.log"
  if ! run_tests "$logs/$id.test.log"; then
    outcome=unrepeated
    rerun_failed "$logs/$id.retest.log" || outcome=killed
  fi
  restore
  took=$((SECONDS - started))
  by=$(failed_tests "$logs/$id.test.log")
  case "$outcome" in
    killed)
      echo "$tag: killed by ${by:-"(ctest failed, no test named; see $logs/$id.test.log)"} [${took}s]"
      killed=$((killed + 1)) ;;
    unrepeated)
      # Counted as a survivor: no test reliably tells this mutant from the real code.
      echo "$tag: SURVIVED (${by:-a test} failed once, then passed: see $logs/$id.test.log):" \
           "${whys[i]} [${took}s]"
      survived=$((survived + 1)); survivors+=("$id") ;;
    *)
      echo "$tag: SURVIVED: ${whys[i]} [${took}s]"
      survived=$((survived + 1)); survivors+=("$id") ;;
  esac
done

echo
echo "== summary"
echo "killed $killed, survived $survived, stillborn $stillborn, broken $broken"
measured=$((killed + survived))
if [ "$measured" -gt 0 ]; then
  echo "kill ratio: $killed/$measured = $(awk -v k="$killed" -v m="$measured" 'BEGIN { printf "%.1f%%", 100 * k / m }')"
fi
[ ${#survivors[@]} -eq 0 ] || echo "survived: ${survivors[*]}"
[ ${#stillborns[@]} -eq 0 ] || echo "stillborn (fix them): ${stillborns[*]}"
[ ${#brokens[@]} -eq 0 ] || echo "broken (fix them): ${brokens[*]}"
