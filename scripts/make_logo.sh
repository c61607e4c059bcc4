#!/usr/bin/env bash
# Draws the word mark the About panel shows (assets/logo.png): "Tessary" set in
# the embedded Literata, dark on transparent, about four times as wide as it
# is tall. Run once by hand when the mark changes; the image is checked in and
# embedded at build time, so building never needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
convert -background none -fill '#2b2530' -font assets/fonts/Literata-Upright.ttf -pointsize 300 \
  label:Tessary -trim +repage -gravity center -extent 1360x340 -strip \
  -define png:exclude-chunks=date,time assets/logo.png
identify assets/logo.png
