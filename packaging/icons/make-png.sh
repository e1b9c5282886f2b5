#!/usr/bin/env bash
# Draws the PNG icons beside magest.svg at the sizes the desktop's icon theme and the windows use
# (librsvg2-bin's rsvg-convert); run it after changing the drawing and commit the PNGs with it.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
  rsvg-convert --width "$size" --height "$size" --output "magest-$size.png" magest.svg
done
