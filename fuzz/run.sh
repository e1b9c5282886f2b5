#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer with LeakSanitizer, and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for a given number of seconds on
# its seed corpus (fuzz/corpus/<target>/, kept in the repository) and on a working corpus that
# keeps what earlier runs found (build-fuzz/corpus/<target>/).
#
#   fuzz/run.sh [--seconds N] [--jobs J] [TARGET...]
#
# TARGET is a name such as notation (all eight by default); N is the time of each target (default
# 60); J runs that many fuzzing processes per target (default 1). An input that crashes, leaks,
# runs too long (10 seconds; 30 for the batch and the study) or breaks one of the target's properties stops the run; it is
# saved under build-fuzz/findings/ and the script ends with status 1. Reproduce one with
# build-fuzz/fuzz/fuzz_TARGET FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
jobs=1
targets=()
while (($#)); do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
((${#targets[@]})) || targets=(comma_text line_reader text_to_float notation load_grid batch table study)

# The longest input each target is given: a line, a cell, a pattern with its arguments, a small
# data file, a small table, a small study.
declare -A max_len=([comma_text]=4096 [line_reader]=4096 [text_to_float]=4096 [notation]=16
                    [load_grid]=2048 [batch]=1024 [table]=4096 [study]=4096)
# The longest an input may run: a few milliseconds is usual; the batch's minimiser can need
# millions of objective calls on a small data set.
declare -A timeout=([comma_text]=10 [line_reader]=10 [text_to_float]=10 [notation]=10
                    [load_grid]=10 [batch]=30 [table]=10 [study]=30)

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DMAGEST_FUZZ=ON -DMAGEST_SANITIZE=ON >/dev/null
cmake --build "$build" -j2 --target fuzz

export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/findings"
status=0
printf '%-14s %10s %9s %6s %8s %7s  %s\n' target executions exec/s cov features corpus result
for t in "${targets[@]}"; do
  [[ -n "${max_len[$t]:-}" ]] || { echo "fuzz/run.sh: no target $t" >&2; exit 2; }
  work="$build/corpus/$t"
  mkdir -p "$work"
  log="$build/findings/$t.log"
  args=(-max_total_time="$seconds" -timeout="${timeout[$t]}" -max_len="${max_len[$t]}" -print_final_stats=1
        -artifact_prefix="$build/findings/$t-" "$work" "fuzz/corpus/$t")
  if ((jobs > 1)); then
    args=(-fork="$jobs" -ignore_crashes=0 "${args[@]}")
  fi
  result=ok
  "$build/fuzz/fuzz_$t" "${args[@]}" >"$log" 2>&1 || { result="FOUND (see $log)"; status=1; }
  # Figures of the run: executions and their rate, coverage (edges) and features at the end,
  # inputs in the working corpus.
  runs=$(awk '/stat::number_of_executed_units:/ {s += $2} END {print s + 0}' "$log")
  rate=$(awk '/stat::average_exec_per_sec:/ {s += $2} END {print s + 0}' "$log")
  last=$(grep -E '(DONE|INITED|NEW|REDUCE|pulse|cov:)' "$log" | grep -o 'cov: [0-9]*.*ft: [0-9]*' | tail -1 || true)  # none when the first input fails
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-14s %10s %9s %6s %8s %7s  %s\n' "$t" "$runs" "${rate:-?}" "${cov:-?}" "${ft:-?}" \
         "$(find "$work" -type f | wc -l)" "$result"
  grep -h '^slowest analysis' "$log" | tail -1 | cut -c1-200 || true
  if [[ $result != ok ]]; then
    grep -E -A3 'PROPERTY FAILED|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' "$log" | head -20 >&2 || true
  fi
done
exit $status
