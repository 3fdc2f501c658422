#!/bin/sh
# Renders the 256x256 PNG of the icon from its SVG, for desktops that show no
# SVG icons. Needs rsvg-convert (librsvg2-bin); the PNG is kept in the
# repository, so the build does not.
set -eu
cd "$(dirname "$0")"
rsvg-convert --width 256 --height 256 --output com.example.Fotarium.png com.example.Fotarium.svg
