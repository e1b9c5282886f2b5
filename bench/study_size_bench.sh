#!/usr/bin/env bash
# magest-study on large long tables, beside pandas: the time and peak memory (/usr/bin/time -v,
# maximum resident set size) of
#   - the reading and grouping alone: bench/study_read_bench (magest-study's reading) and
#     bench/pandas_study_read.py (read_csv + groupby by observer and condition), on the same file;
#   - magest-study --threshold-fit global, and with --fit means;
#   - the study window (bench/study_window_bench) reading and analysing the same table;
# on 300 observers × 2 conditions × 5000 rows (3 million judgements), and magest-study
# --threshold-fit global --out on 2000 observers × 5000 rows (10 million). The tables come from
# bench/make_study_table.py (a fixed seed) and are kept in the folder given (made once).
# pandas is Debian's python3-pandas (not needed by the build or the tests).
#   bench/study_size_bench.sh [build folder] [table folder]    (build/ and /tmp/magest-study-size)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
tables=${2:-/tmp/magest-study-size}
mkdir -p "$tables"
[ -s "$tables/300x2x5000.csv" ] || python3 bench/make_study_table.py 300 2 5000 "$tables/300x2x5000.csv"
[ -s "$tables/2000x1x5000.csv" ] || python3 bench/make_study_table.py 2000 1 5000 "$tables/2000x1x5000.csv"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One line per command: its wall time and peak memory.
measure() {
    local label=$1
    shift
    /usr/bin/time -v "$@" > /dev/null 2> "$out/time" || { cat "$out/time"; return 1; }
    local wall rss
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$out/time")
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$out/time")
    printf '%-48s %10s  %6d MB\n' "$label" "$wall" $((rss / 1024))
}

for table in "$tables/300x2x5000.csv"; do
    echo "$(basename "$table"): $(wc -l < "$table") lines, $(($(stat -c %s "$table") / 1000000)) MB"
    measure "reading and grouping (study_read_bench)" "$build/bench/study_read_bench" "$table"
    measure "pandas read_csv + groupby" /usr/bin/python3 bench/pandas_study_read.py "$table"
    measure "magest-study --fit means" "$build/cli/magest-study" --fit means "$table"
    measure "magest-study --threshold-fit global" "$build/cli/magest-study" --threshold-fit global "$table"
    if [ -x "$build/bench/study_window_bench" ]; then
        measure "window (read, analyse, show)" "$build/bench/study_window_bench" "$table"
    fi
done
table="$tables/2000x1x5000.csv"
echo "$(basename "$table"): $(wc -l < "$table") lines, $(($(stat -c %s "$table") / 1000000)) MB"
measure "reading and grouping (study_read_bench)" "$build/bench/study_read_bench" "$table"
measure "magest-study --threshold-fit global --out" \
    "$build/cli/magest-study" --threshold-fit global --out "$out/study" "$table"
