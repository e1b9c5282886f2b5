#!/usr/bin/env bash
# Drives the real study window on a virtual X display: opens the example study with
# `magest --study`, waits for the analysis, selects every observer with Ctrl+A, copies with
# Ctrl+C, and checks the clipboard's text against the observers.csv that magest-study writes for
# the same table (its commas as tabs). Keeps a screenshot of the window in the folder given.
# Needs xvfb-run, xdotool, xclip and ImageMagick's import
# (apt-get install xvfb xdotool xclip imagemagick).
#   scripts/study-window-example.sh OUTDIR [build folder]    (build/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/study-window-example.sh OUTDIR [build folder]}
build=$(realpath "${2:-build}")
table=$(realpath examples/study/loudness-study.csv)
mkdir -p "$out"
out=$(realpath "$out")
for tool in xvfb-run xdotool xclip import; do
  command -v "$tool" >/dev/null || { echo "study-window-example.sh: $tool is needed" >&2; exit 1; }
done

# What the copy must give: magest-study's observers.csv without its byte-order mark, the
# fields tab-separated (the example's names hold no comma or quote).
rm -rf "$out/program"
"$build/cli/magest-study" --out "$out/program" "$table"
sed '1s/^\xEF\xBB\xBF//' "$out/program/observers.csv" | tr ',' '\t' | tr -d '\r' > "$out/expected.txt"

# The first row of the observers table in the window's client area (the window's default size).
table_x=80
table_y=280

LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  program=$1 table=$2 out=$3 table_x=$4 table_y=$5
  "$program" --study "$table" & pid=$!
  wid=
  for _ in $(seq 40); do
    wid=$(xdotool search --onlyvisible --name "loudness-study.csv" 2>/dev/null | head -1) && [ -n "$wid" ] && break
    sleep 0.5
  done
  [ -n "$wid" ] || { echo "study-window-example.sh: the study window did not open" >&2; kill "$pid"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # A click on the observers table (its first row, below the import panel), then Ctrl+A and
  # Ctrl+C, until the copied text is the whole table.
  for _ in $(seq 60); do
    sleep 1
    xdotool mousemove $((X + table_x)) $((Y + table_y)) click 1 sleep 0.3 key ctrl+a key ctrl+c
    xclip -selection clipboard -o 2>/dev/null | tr -d "\r" > "$out/copied.txt" || true
    cmp -s "$out/copied.txt" "$out/expected.txt" && break
  done
  import -window "$wid" "$out/study-window.png"
  kill "$pid" 2>/dev/null || true
' drive "$build/ui/magest" "$table" "$out" "$table_x" "$table_y"

if ! cmp -s "$out/copied.txt" "$out/expected.txt"; then
  echo "study-window-example.sh: the copied rows differ from magest-study's observers.csv" >&2
  diff "$out/expected.txt" "$out/copied.txt" | head -20 >&2
  exit 1
fi
echo "study-window-example.sh: the copied rows equal magest-study's observers.csv ($(wc -l < "$out/expected.txt") lines)"
