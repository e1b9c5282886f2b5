#!/usr/bin/env bash
# The Python package on one large study and on small observers (bench/python_study_bench.py):
# magest.study on 300 observers × 2 conditions × 5000 rows in memory against magest-study on
# the same table, and magest.fit against scipy's curve_fit per call.
#   bench/python_study_bench.sh [build folder] [repeats]    (build/ and 3 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
table=$(mktemp --suffix=.csv)
trap 'rm -f "$table"' EXIT
/usr/bin/python3 bench/make_study_table.py 300 2 5000 "$table"
echo "table: $(wc -l < "$table") lines"
MAGEST_STUDY="$build/cli/magest-study" PYTHONPATH="$build/python" \
  /usr/bin/python3 bench/python_study_bench.py "$table" "${2:-3}"
