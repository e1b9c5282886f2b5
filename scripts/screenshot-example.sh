#!/usr/bin/env bash
# Drives the real desktop program on a virtual X display as a person would: loads the six-point
# example file with the load button, calculates into a report file, and saves screenshots of the
# main window and of the graph window into the folder given. Needs xvfb-run, xdotool and
# ImageMagick's import (apt-get install xvfb xdotool imagemagick).
#   scripts/screenshot-example.sh OUTDIR [program]    (program: build/ui/magest by default)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/screenshot-example.sh OUTDIR [program]}
program=$(realpath "${2:-build/ui/magest}")
mkdir -p "$out"
out=$(realpath "$out")
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot-example.sh: $tool is needed" >&2; exit 1; }
done
printf 'Data-No,Stimulus,Rating\r\n1,10,2.0\r\n2,20,2.6\r\n3,40,4.1\r\n4,80,6.3\r\n5,160,9.8\r\n6,320,15.2\r\n' \
  > "$out/six-points.csv"
rm -f "$out/report.txt"

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  program=$1 out=$2
  "$program" & pid=$!
  sleep 2
  wid=$(xdotool search --onlyvisible --name "magest" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 1.5; }
  import -window root "$out/main-window.png"
  click 597 156                                   # 読　出 (load)
  xdotool type --delay 20 "$out/six-points.csv"; xdotool key Return; sleep 1
  import -window root "$out/loaded.png"
  click 453 388                                   # 計　算 (calculate)
  xdotool type --delay 20 "$out/report.txt"; xdotool key Return; sleep 2.5
  import -window root "$out/graph-window.png"
  kill "$pid" 2>/dev/null || true
' drive "$program" "$out"
echo "screenshots and report in $out"
