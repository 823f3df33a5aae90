#!/usr/bin/env bash
# Runs every test program that starts threads, sleeps or reads a clock many times in each pass
# (Linux, AddressSanitizer with UndefinedBehaviorSanitizer, ThreadSanitizer, Windows under
# Wine) while busy processes hold every core, and counts the runs that went red: a test that
# depends on how fast threads run shows here, and so does one whose run time grows with how
# the scheduler shares the cores (the longest run of each program is reported). Not part of CI
# (it takes long).
#
#   tools/stress-tests.sh [options]
#     -n COUNT    runs of each program in each pass (default 50)
#     -p PASSES   the passes, of: linux asan tsan wine (default all four)
#     -c CPUS     hold the tests and the busy processes to these cores (taskset -c), e.g. 0,1
#                 for a machine of 2 cores as CI may have
#     -b BUSY     busy processes (default: one per core used)
#     -j JOBS     tests ctest runs at once (default: one per core used)
#     -k COPIES   instead of one ctest run of all the programs: COPIES copies of each program
#                 at once, one program after another (tools/stress_copies.py); a copy runs
#                 the program's tests in turn, as ctest would. The programs on Wine's virtual
#                 display run their copies in turn (they share its cursor and focus)
#     -P "A B"    only these programs (ctest labels; under Wine, test names)
#     --ci        instead: a clean clone of HEAD runs .ci/run beside the busy processes, and
#                 must pass with no test retried
#
# The build folders are those of build.sh and .ci/run: build/, build-asan/, build-tsan/ and
# build-windows/ (made by ./build.sh test). A missing Linux folder is configured; the programs
# are built before their pass. Each run's log is kept when it failed (the folder is printed).
# The tests run in this script's session, beside the busy processes, so that their threads
# compete with each busy process. Ends with one line per pass and program (its green and red
# runs, or copies with -k, and its longest run: of the whole program with -k or under Wine,
# else of its longest test), and exits non-zero when any run failed.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

# The programs with threads, sleeps or clocks: their own threads or the platform's (the idle
# thread, the display tick, timers), waits bounded in real time, message loops pumped for a
# time. A program a pass does not have (the stand-in's and the host tools' under Wine) is left
# out of that pass.
PROGRAMS="framework_timer framework_state framework_processor framework_api_base framework_test_plugin
  dsp_fft_init_threads
  graphics_window graphics_cairo graphics_controls
  controls_builtin_window controls_popup_menu controls_popup_menu_window controls_bitmap controls_builtin
  controls_vector
  editor_input editor_scale editor_layout editor_menu
  plugin_effect_alloc plugin_effect_editor plugin_effect_params plugin_file_access
  vst3_state vst3_entry vst3_view_menu vst3_process vst3_host_loop
  aax_threading aax_chunk_threads aax_effect aax_effect_gui aax_plugin_base aax_packet_poster aax_parameters
  aax_support_library aax_host_faults aax_host_tools
  standin_tests standin_bundles
  host_vst3_state host_vst3_host_loop host_vst3_float_values host_vst3_locked_calls_latency host_vst3_load
  host_vst3_two_threads
  host_vst3_effect_editor host_vst3_editor host_vst3_latency host_vst3_unautomatable host_parts
  tsan_suppressions"

COUNT=50
PASSES="linux asan tsan wine"
CPUS=""
BUSY=""
JOBS=""
COPIES=0
CI_MODE=0
while [ $# -gt 0 ]; do
  case "$1" in
    -n) COUNT=$2; shift 2 ;;
    -p) PASSES=$2; shift 2 ;;
    -c) CPUS=$2; shift 2 ;;
    -b) BUSY=$2; shift 2 ;;
    -j) JOBS=$2; shift 2 ;;
    -k) COPIES=$2; shift 2 ;;
    -P) PROGRAMS=$2; shift 2 ;;
    --ci) CI_MODE=1; shift ;;
    -h|--help) sed -n '2,/^set -uo pipefail/{/^#/p}' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
[[ "$COPIES" =~ ^[0-9]+$ ]] || { echo "-k takes a number of copies, not $COPIES" >&2; exit 2; }

# The cores used: the list given, else all.
if [ -n "$CPUS" ]; then
  CORES=$(python3 -c 'import sys
n = 0
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    n += int(b or a) - int(a) + 1
print(n)' "$CPUS")
  PIN=(taskset -c "$CPUS")
else
  CORES=$(nproc)
  PIN=()
fi
BUSY=${BUSY:-$CORES}
JOBS=${JOBS:-$CORES}
LOGS=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-stress.XXXXXX")

# Busy processes: each spins on its core until this script ends (the trap), and at most six
# hours should the trap never run.
BUSY_PIDS=()
RUN_GROUP=""
stop_busy() {
  local pid
  # A run still going (interrupted): its whole process group, the tests it started among them.
  [ -n "$RUN_GROUP" ] && kill -- "-$RUN_GROUP" 2>/dev/null
  for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${BUSY_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  BUSY_PIDS=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM

# Starts a command in a process group of its own, waited for in the background so that an
# interrupt ends it and what it started at once (the trap); its status. It stays in this
# session, as the busy processes do: with the kernel's automatic grouping by session, a test
# in a session of its own would take half of every core whatever the number of busy
# processes; here its threads compete with each of them as with any other thread.
run_group() {
  set -m
  "$@" &
  RUN_GROUP=$!
  set +m
  wait "$RUN_GROUP"
  local status=$?
  RUN_GROUP=""
  return $status
}

for _ in $(seq "$BUSY"); do
  "${PIN[@]}" timeout 6h sh -c 'while :; do :; done' &
  BUSY_PIDS+=($!)
done
echo "$BUSY busy processes on ${CPUS:-all $CORES cores}; logs of failed runs in $LOGS"

if [ "$CI_MODE" = 1 ]; then
  clone="$LOGS/clone"
  git clone -q "$ROOT" "$clone" || exit 1
  git -C "$clone" checkout -q "$(git rev-parse HEAD)"
  start=$SECONDS
  status=0
  run_group bash -c 'cd "$1" && shift && exec "$@"' ci "$clone" "${PIN[@]}" .ci/run >"$LOGS/ci.log" 2>&1 || status=$?
  echo "CI: exit $status after $(( (SECONDS - start) / 60 ))m$(( (SECONDS - start) % 60 ))s; log $LOGS/ci.log"
  grep '^RETRIED TESTS' "$LOGS/ci.log"
  retried=$(grep '^RETRIED TESTS' "$LOGS/ci.log" | grep -vc 'none' || true)
  [ "$status" -eq 0 ] && [ "$retried" -eq 0 ] && { echo "CI green, no test retried"; exit 0; }
  echo "CI red or a test retried"
  exit 1
fi

export CCACHE_BASEDIR="$ROOT"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

# The folder, configure options and test environment of each pass, as build.sh and .ci/run
# have them.
pass_dir() {
  case "$1" in linux) echo build ;; asan) echo build-asan ;; tsan) echo build-tsan ;; wine) echo build-windows ;; esac
}
pass_options() {
  case "$1" in
    asan) echo "-DCMAKE_BUILD_TYPE=Sanitize -DOMBREL_BUILD_BENCH=OFF -DOMBREL_SANITIZE=address,undefined" ;;
    tsan) echo "-DCMAKE_BUILD_TYPE=Sanitize -DOMBREL_BUILD_BENCH=OFF -DOMBREL_SANITIZE=thread" ;;
  esac
}

# Builds the pass's programs that its folder has targets for, and prints their names.
build_pass() {
  local pass=$1 dir targets=() p
  dir=$(pass_dir "$pass")
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    if [ "$pass" = wine ]; then
      echo "no $dir: ./build.sh test makes it" >&2
      return 1
    fi
    # shellcheck disable=SC2046
    cmake -S . -B "$dir" "${generator[@]}" "${launcher[@]}" $(pass_options "$pass") >&2 || return 1
  fi
  local known
  known=$(cmake --build "$dir" --target help 2>/dev/null)
  for p in $PROGRAMS; do
    grep -qE "^(\.\.\. )?$p(:| )" <<<"$known" && targets+=("$p")
  done
  [ ${#targets[@]} -gt 0 ] || return 1
  cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}" >&2 || return 1
  echo "${targets[*]}"
}

# The test names of each program, for telling which program a failed test belongs to.
declare -A PROGRAM_OF
map_tests() {
  local dir=$1 pass=$2 p name
  for p in $3; do
    if [ "$pass" = wine ]; then
      PROGRAM_OF["$pass/$p"]=$p
      PROGRAM_OF["$pass/${p}_dpi192"]=$p
      continue
    fi
    while read -r name; do
      PROGRAM_OF["$pass/$name"]=$p
    done < <(ctest --test-dir "$dir" -N -L "^$p\$" | sed -n 's/^ *Test *#[0-9]*: //p')
  done
}

declare -A RED LONGEST
SUMMARY=()
overall=0

# Notes a program's run time in seconds when it is its longest yet.
note_time() {
  local key=$1 seconds=$2
  if [ -z "${LONGEST[$key]:-}" ] || python3 -c 'import sys; sys.exit(float(sys.argv[1]) <= float(sys.argv[2]))' \
       "$seconds" "${LONGEST[$key]}"; then
    LONGEST[$key]=$seconds
  fi
}

# One ctest run of all the pass's programs; notes which programs went red and the longest
# test time of each.
ctest_run() {
  local pass=$1 dir=$2 run=$3 log="$LOGS/$1-$3.log" status=0 failed name seconds p
  run_group env "${env[@]}" "${PIN[@]}" ctest --test-dir "$dir" -j "$JOBS" --timeout 1200 --output-on-failure \
    "${select[@]}" >"$log" 2>&1 || status=$?
  while IFS=$'\t' read -r seconds name; do
    p=${PROGRAM_OF["$pass/$name"]:-}
    [ -n "$p" ] && note_time "$pass/$p" "$seconds"
  done < <(python3 -c 'import re, sys
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"\s*\d+/\d+ Test\s+#\d+: (.+?) \.*\s*(?:Passed|Failed|\*+\w+)\s.*?([\d.]+) sec$", line.rstrip("\n"))
    if m:
        print(m.group(2) + "\t" + m.group(1))' "$log")
  failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p')
  if [ $status -ne 0 ] && [ -z "$failed" ]; then failed="?"; fi
  if [ -z "$failed" ]; then
    rm -f "$log"
    return 0
  fi
  declare -A seen=()
  while read -r name; do
    p=${PROGRAM_OF["$pass/$name"]:-?}
    [ -n "${seen[$p]:-}" ] && continue
    seen[$p]=1
    RED["$pass/$p"]=$(( ${RED["$pass/$p"]:-0} + 1 ))
  done <<<"$failed"
  echo "   run $run red: $(tr '\n' ' ' <<<"$failed") (log $log)"
  return 1
}

# COPIES copies of each of the pass's programs at once, one program after another; notes the
# red copies and the longest copy of each program.
copies_run() {
  local pass=$1 dir=$2 run=$3 out="$LOGS/$1-$3.copies" p green red seconds failed any=0
  # shellcheck disable=SC2086  # the programs are separate words
  run_group env "${env[@]}" "${PIN[@]}" python3 tools/stress_copies.py "$dir" "$pass" "$COPIES" "$run" "$LOGS" \
    $programs >"$out" 2>&1
  while read -r p green red seconds failed; do
    [ -n "${RED["$pass/$p"]+x}" ] || continue
    note_time "$pass/$p" "$seconds"
    [ "$red" -gt 0 ] || continue
    RED["$pass/$p"]=$(( ${RED["$pass/$p"]} + red ))
    echo "   run $run: $p $red of $COPIES copies red: $failed (logs $LOGS/$pass-$run-$p-copy*.log)"
    any=1
  done <"$out"
  if ! grep -q . "$out" || grep -qv '^[^ ]* [0-9]* [0-9]* [0-9.]*' "$out"; then
    echo "   run $run: the copies did not all report (output $out)"
    RED["$pass/?"]=1
    return 1
  fi
  rm -f "$out"
  return $any
}

for pass in $PASSES; do
  dir=$(pass_dir "$pass")
  [ -n "$dir" ] || { echo "unknown pass $pass" >&2; exit 2; }
  echo "== $pass ($dir): building"
  if ! programs=$(build_pass "$pass"); then
    SUMMARY+=("$pass: NOT RUN (no build)")
    overall=1
    continue
  fi
  map_tests "$dir" "$pass" "$programs"
  select=()
  if [ "$pass" = wine ]; then
    names=""
    for p in $programs; do names+="${names:+|}$p|${p}_dpi192"; done
    select=(-R "^($names)\$")
  else
    select=(-L "^(${programs// /|})\$")
  fi
  env=()
  case "$pass" in
    asan) env=(UBSAN_OPTIONS=print_stacktrace=1) ;;
    tsan) env=("TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}") ;;
  esac
  for p in $programs; do RED["$pass/$p"]=0; done
  pass_red=0
  if [ "$COPIES" -gt 0 ]; then
    per_run=$COPIES
    echo "== $pass: $COUNT runs of $COPIES copies at once of each of $(wc -w <<<"$programs") programs"
  else
    per_run=1
    echo "== $pass: $COUNT runs of $(wc -w <<<"$programs") programs"
  fi
  for run in $(seq "$COUNT"); do
    if [ "$COPIES" -gt 0 ]; then
      copies_run "$pass" "$dir" "$run" || pass_red=$((pass_red + 1))
    else
      ctest_run "$pass" "$dir" "$run" || pass_red=$((pass_red + 1))
    fi
  done
  total=$((COUNT * per_run))
  for p in $programs; do
    red=${RED["$pass/$p"]}
    echo "   $pass $p: $((total - red)) green, $red red of $total; longest ${LONGEST["$pass/$p"]:-?} s"
    [ "$red" -eq 0 ] || overall=1
  done
  [ -n "${RED["$pass/?"]:-}" ] && overall=1
  SUMMARY+=("$pass: $((COUNT - pass_red)) of $COUNT runs of all $(wc -w <<<"$programs") programs green")
done

copies_note=""
[ "$COPIES" -gt 0 ] && copies_note=", $COPIES copies of each program at once"
echo "== Summary (${CPUS:-all $CORES cores}, $BUSY busy processes$copies_note)"
printf '%s\n' "${SUMMARY[@]}"
[ $overall -eq 0 ] && echo "ALL GREEN" || echo "SOME RUNS FAILED (logs in $LOGS)"
exit $overall
