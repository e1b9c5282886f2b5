#!/usr/bin/env bash
# Starts the desktop program on a virtual X display (Xvfb), waits for its window and saves a
# screenshot of the whole screen to the PNG path given. Needs xvfb-run and ImageMagick's import.
#   scripts/screenshot.sh out.png [program]    (program: build/ui/magest by default)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/screenshot.sh out.png [program]}
program=${2:-build/ui/magest}
case "$out" in /*) ;; *) out="$OLDPWD/$out" ;; esac
command -v import >/dev/null || { echo "screenshot.sh: ImageMagick's import is needed (apt-get install imagemagick)" >&2; exit 1; }

# Inside the virtual display: start the program, give it time to show, grab the root window.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" & pid=$!
  sleep "${SCREENSHOT_DELAY:-3}"
  import -window root "$2"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' screenshot "$program" "$out"
echo "screenshot: $out"
