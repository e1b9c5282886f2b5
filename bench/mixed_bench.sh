#!/usr/bin/env bash
# The mixed model on 300 observers × 2 conditions × 5000 rows (3 million judgements, a table
# from bench/make_study_table.py with its fixed seed, kept in the folder given): its share of the
# study's analysis (bench/mixed_bench: the analysis without and with it, and the model alone),
# magest-study's whole run with it (time and peak memory), and R's lmer + lmerTest's summary and
# anova + anova(reduced, full) on the same table (bench/mixed_lmer.R), side by side.
#   bench/mixed_bench.sh [build folder] [table folder]    (build/ and /tmp/magest-study-size)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
tables=${2:-/tmp/magest-study-size}
mkdir -p "$tables"
table=$tables/300x2x5000.csv
[ -s "$table" ] || python3 bench/make_study_table.py 300 2 5000 "$table"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "== magest: the analysis without and with the mixed model (best of 3)"
"$build/bench/mixed_bench" 3 "$table"
echo "== magest-study (with the mixed model): wall time and peak memory"
/usr/bin/time -v "$build/cli/magest-study" "$table" > /dev/null 2> "$out/time"
sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): /wall /p; s/.*Maximum resident set size (kbytes): /peak kB /p' "$out/time"
echo "== R: lmer + summary + anova + anova(reduced, full)"
/usr/bin/time -v Rscript bench/mixed_lmer.R "$table" 2> "$out/rtime"
sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): /wall /p; s/.*Maximum resident set size (kbytes): /peak kB /p' "$out/rtime"
