#!/usr/bin/env bash
# The study window against magest-study on one large study: 300 observers × 2 conditions ×
# 5000 rows (a power law with log-normal noise, written by the generator below). Times each
# whole process with its peak memory (/usr/bin/time), prints the window's longest event-loop
# wait (bench/study_window_bench) while it analyses and while it saves the files of --out,
# and checks that those files are magest-study's.
#   bench/study_window_bench.sh [build folder]    (build/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
table=$(mktemp --suffix=.csv)
out=$(mktemp -d)
trap 'rm -rf "$table" "$out"' EXIT
python3 - "$table" <<'PY'
import math, random, sys
random.seed(20261218)
stimuli = [10, 20, 40, 80, 160, 320, 640, 1280, 2560, 5120]
with open(sys.argv[1], "w") as f:
    f.write("Participant,Condition,Stimulus,Rating\n")
    for p in range(1, 301):
        for condition, beta in (("quiet", 0.6), ("noise", 0.75)):
            k = random.uniform(0.5, 4.0)
            for i in range(5000):
                s = stimuli[i % len(stimuli)]
                f.write(f"P{p:03d},{condition},{s},{k * s ** beta * math.exp(random.gauss(0, 0.12)):.3f}\n")
PY
echo "table: $(wc -l < "$table") lines"
/usr/bin/time -f "magest-study: %e s wall, %M KiB peak" "$build/cli/magest-study" "$table" > /dev/null
/usr/bin/time -f "magest-study --jobs 1: %e s wall, %M KiB peak" "$build/cli/magest-study" --jobs 1 "$table" > /dev/null
/usr/bin/time -f "window: %e s wall, %M KiB peak" "$build/bench/study_window_bench" "$table"
/usr/bin/time -f "magest-study --out: %e s wall, %M KiB peak" "$build/cli/magest-study" --out "$out/program" "$table"
/usr/bin/time -f "window and its save: %e s wall, %M KiB peak" \
    "$build/bench/study_window_bench" --save "$out/window" "$table"
diff -r "$out/program" "$out/window" && echo "saved files: the same as magest-study --out's"
