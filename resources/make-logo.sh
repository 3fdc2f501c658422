#!/bin/sh
# Draws the logo Logo.Jpg that the help printout puts beside its heading: a
# small camera in the program's blue and green on white (white prints as
# transparent). Needs ImageMagick; the JPEG is kept in the repository, so the
# build does not.
set -eu
cd "$(dirname "$0")"
convert -size 160x120 xc:white \
  -fill '#1f3fbf' -stroke '#10207a' -strokewidth 3 \
  -draw 'roundrectangle 14,34 146,106 14,14' \
  -draw 'roundrectangle 50,20 100,38 6,6' \
  -fill '#2ecc40' -stroke '#10207a' -strokewidth 3 -draw 'circle 80,70 80,44' \
  -fill white -stroke none -draw 'circle 80,70 80,58' \
  -fill '#1f3fbf' -draw 'circle 80,70 80,64' \
  -fill '#ffd700' -stroke none -draw 'rectangle 116,44 132,52' \
  -quality 92 -strip Logo.Jpg
