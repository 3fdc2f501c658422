#!/usr/bin/env bash
# Makes screenshot.png, the README's picture of the main window: a catalogue
# of the JPEGs in the folder given (for example the photos of a Debian
# wallpaper package unpacked in /tmp; never commit them), shown under Xvfb
# with the openbox window manager, trimmed to the window and scaled down to
# keep the file small. Needs xvfb, openbox, imagemagick and sqlite3, and a
# build (by default build/).
# Usage: resources/make-screenshot.sh PHOTO_FOLDER [BUILD_FOLDER]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
photos="$(realpath "$1")"
bin="$(realpath "${2:-$here/../build}")/bin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache"

# The records an import of that folder makes: one per file, its time and its
# size in kilobytes, all of one run (ID 1); the second one tagged.
"$bin/fotarium-setup" >/dev/null
ref=0
for file in "$photos"/*.jpg "$photos"/*.JPG; do
  [ -f "$file" ] || continue
  ref=$((ref + 1))
  name="$(basename "$file")"
  stamp="$(date -u -r "$file" '+%Y-%m-%d %H:%M:%S')"
  kilobytes=$(( $(stat -c %s "$file") / 1024 ))
  tag=""; [ "$ref" -eq 2 ] && tag="y"
  sqlite3 "$XDG_DATA_HOME/Fotarium/Data/Fotarium.db" \
    "INSERT INTO MyPics (Ref, ID, Name, Path, Tag, DateTime, Size)
     VALUES ($ref, 1, '${name//\'/\'\'}', '${photos//\'/\'\'}/', '$tag', '$stamp', $kilobytes);"
done

xvfb-run -a -s "-screen 0 1280x860x24 -br" bash -c '
  openbox & sleep 2
  "$0/fotarium" & app=$!
  sleep 8
  import -window root "$1/screen.png"
  kill $app' "$bin" "$work"
# 128 colours, dithered, keep the photo looking right at about a third of
# the size that 256 take.
convert "$work/screen.png" -trim +repage -resize 900x -dither FloydSteinberg -colors 128 \
        -define png:compression-level=9 "$here/screenshot.png"
echo "Made $here/screenshot.png ($(stat -c %s "$here/screenshot.png") bytes)"
