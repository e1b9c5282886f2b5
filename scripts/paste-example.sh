#!/usr/bin/env bash
# Drives the real desktop program on a virtual X display as a person would, through a paste:
# puts the six-point example on the clipboard as a block of tab-separated cells (as a
# spreadsheet copies it), clicks the first data cell, presses Ctrl+V, calculates into a report
# file, and checks the report's header line and listing against the example's values. Keeps
# screenshots of the window before and after the paste and of the graph window in the folder
# given. Needs xvfb-run, xdotool, xclip, ImageMagick's import and iconv
# (apt-get install xvfb xdotool xclip imagemagick).
#   scripts/paste-example.sh OUTDIR [program]    (program: build/ui/magest by default)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/paste-example.sh OUTDIR [program]}
program=$(realpath "${2:-build/ui/magest}")
mkdir -p "$out"
out=$(realpath "$out")
for tool in xvfb-run xdotool xclip import iconv; do
  command -v "$tool" >/dev/null || { echo "paste-example.sh: $tool is needed" >&2; exit 1; }
done
# The cells as a spreadsheet puts them on the clipboard: tabs between cells, CR LF after rows.
printf '10\t2.0\r\n20\t2.6\r\n40\t4.1\r\n80\t6.3\r\n160\t9.8\r\n320\t15.2\r\n' > "$out/cells.txt"
rm -f "$out/report.txt"

# Places in the window's client area (the layout): the grid at (32, 24) with a 1-pixel frame,
# its label column 77 pixels wide, data columns 116, rows 24 high; the calculate button at
# (416, 376), 75 × 25.
first_cell_x=$((32 + 1 + 77 + 116 / 2))
first_cell_y=$((24 + 1 + 24 + 24 / 2))
calc_x=$((416 + 75 / 2))
calc_y=$((376 + 25 / 2))

# The window's text is UTF-8; the decimal point is the point.
LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  program=$1 out=$2 cell_x=$3 cell_y=$4 calc_x=$5 calc_y=$6
  "$program" & pid=$!
  sleep 2
  wid=$(xdotool search --onlyvisible --name "magest" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 1.5; }
  import -window root "$out/main-window.png"
  xclip -selection clipboard -i < "$out/cells.txt"   # stays as the owner of the clipboard
  click "$cell_x" "$cell_y"                          # the first data cell: its editor opens
  xdotool key ctrl+v; sleep 1
  import -window root "$out/pasted.png"
  click "$calc_x" "$calc_y"                          # 計　算 (calculate)
  xdotool type --delay 20 "$out/report.txt"; xdotool key Return; sleep 2.5
  import -window root "$out/graph-window.png"
  kill "$pid" 2>/dev/null || true
' drive "$program" "$out" "$first_cell_x" "$first_cell_y" "$calc_x" "$calc_y"

[ -s "$out/report.txt" ] || { echo "paste-example.sh: no report was written ($out/report.txt)" >&2; exit 1; }
# The report is code page 932 with CR LF line ends: its first seven lines in UTF-8, without CRs.
actual=$(iconv -f CP932 -t UTF-8 "$out/report.txt" | tr -d '\r' | head -7)
expected=$(printf '%s\n' 'データ...' \
  '    1    10.00     2.00' \
  '    2    20.00     2.60' \
  '    3    40.00     4.10' \
  '    4    80.00     6.30' \
  '    5   160.00     9.80' \
  '    6   320.00    15.20')
if [ "$actual" != "$expected" ]; then
  echo "paste-example.sh: the report's listing is not the pasted example's" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "paste-example.sh: the pasted cells gave the example's listing; screenshots and report in $out"
