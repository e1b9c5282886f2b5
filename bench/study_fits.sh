#!/usr/bin/env bash
# magest-study on 5000 observers × 8 points (threshold power laws with log-normal noise, written
# by the generator below, fixed seed), once with each fit of the threshold model: whole-process
# wall time of --threshold-fit specified and global, the summary on standard output (discarded),
# and the same with --json and with --out (the tables, the summary and the picture written).
#   bench/study_fits.sh [build folder] [runs]    (build/ and 3 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/table.csv" <<'PY'
import math, random, sys
random.seed(20261219)
stimuli = [5, 10, 20, 40, 80, 160, 320, 640]
with open(sys.argv[1], "w") as f:
    f.write("Observer,Stimulus,Rating\n")
    for p in range(1, 5001):
        k, beta, theta = random.uniform(0.5, 3.0), random.uniform(0.3, 0.8), random.uniform(0.0, 4.0)
        for s in stimuli:
            f.write(f"O{p:04d},{s},{k * (s - theta) ** beta * math.exp(random.gauss(0, 0.1)):.4f}\n")
PY
echo "table: $(($(wc -l < "$work/table.csv") - 1)) rows, 5000 observers x 8 points; $(nproc) CPUs; best of $runs runs"
best() {  # best wall time of $runs runs of the command
    local t b=""
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$work/time" -f "%e" "$@" > /dev/null 2> /dev/null || true
        t=$(tail -1 "$work/time")
        if [[ -z "$b" ]] || (( $(echo "$t < $b" | bc) )); then b=$t; fi
    done
    echo "$b"
}
for fit in specified global; do
    echo "--threshold-fit $fit: summary $(best "$build/cli/magest-study" --threshold-fit "$fit" "$work/table.csv") s," \
        "--json $(best "$build/cli/magest-study" --threshold-fit "$fit" --json "$work/table.csv") s," \
        "--out $(best "$build/cli/magest-study" --threshold-fit "$fit" --out "$work/out" "$work/table.csv") s"
done
