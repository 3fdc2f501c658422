#!/bin/bash
# Makes the fixture that "Similar ?"'s quality benchmark runs on: real photos
# from Debian packages (similar-fixture-sources.txt), each in a folder of its
# own with copies that must be found and near-misses that must not.
#
#   make-similar-fixture.sh WORK_DIR
#
# Downloads the packages into WORK_DIR/debs (apt-get download, nothing is
# installed), unpacks them into WORK_DIR/unpacked and writes
# WORK_DIR/similar/NNN/<kind>.<ext>. Needs imagemagick, libjpeg-turbo-progs
# and libimage-exiftool-perl. Keep WORK_DIR out of the repository.
#
# Each photo is first brought to at most 1280 pixels on its longer side (the
# "base"); the original is the central 94 % of the base, so that a burst's
# next frame can be cut from the same base a little beside it.
#   copies:      q95 q75 q40 (re-saved), half, quarter, png, exif6 and exif8
#                (pixels turned, Exif turns them back), stripped (jpegtran
#                -copy none), sharpened, bright5 (+5 %), crop2 (2 % off
#                every border)
#   near-misses: crop10 (the 90 % at the top left), crop25 (the central 75 %),
#                mirror, shift (the next frame, 1, 2 or 3 % beside), region12
#                (12 % of the area replaced by another photo's), grey, sepia,
#                recolour (the central quarter's hues turned by 120 degrees);
#                no grey or recolour for a photo without any colour
#                (it would be the photo itself)
set -euo pipefail

work=${1:?usage: make-similar-fixture.sh WORK_DIR}
here=$(cd "$(dirname "$0")" && pwd)
sources="$here/similar-fixture-sources.txt"
# ImageMagick's own, not a stand-in earlier on the PATH.
im=/usr/bin/convert

mkdir -p "$work/debs" "$work/unpacked" "$work/similar"
cd "$work/debs"
for package in $(awk '!/^#/ {print $1}' "$sources" | sort -u); do
    ls "${package}"_*.deb >/dev/null 2>&1 || apt-get download "$package"
    [ -d "$work/unpacked/$package" ] || dpkg-deb -x "${package}"_*.deb "$work/unpacked/$package"
done

make_family() {
    local number=$1 source=$2 other=$3 dir=$4
    mkdir -p "$dir"
    cd "$dir"
    local base=base.ppm
    "$im" "$source[0]" -auto-orient -background white -alpha remove -alpha off -colorspace sRGB -type TrueColor \
        -resize '1280x1280>' "$base"
    local w h
    read -r w h < <(identify -format '%w %h' "$base")
    local cw=$((w * 94 / 100)) ch=$((h * 94 / 100))
    local x0=$(((w - cw) / 2)) y0=$(((h - ch) / 2))
    "$im" "$base" -crop "${cw}x${ch}+${x0}+${y0}" +repage -quality 92 original.jpg
    exiftool -q -overwrite_original -Make=Fotarium -Model=Fixture "-DateTimeOriginal=2024:05:01 10:00:00" original.jpg

    # Copies.
    "$im" original.jpg -quality 95 q95.jpg
    "$im" original.jpg -quality 75 q75.jpg
    "$im" original.jpg -quality 40 q40.jpg
    "$im" original.jpg -resize 50% -quality 90 half.jpg
    "$im" original.jpg -resize 25% -quality 90 quarter.jpg
    "$im" original.jpg png.png
    "$im" original.jpg -rotate 270 -quality 92 exif6.jpg
    exiftool -q -overwrite_original -n -Orientation=6 exif6.jpg
    "$im" original.jpg -rotate 90 -quality 92 exif8.jpg
    exiftool -q -overwrite_original -n -Orientation=8 exif8.jpg
    jpegtran -copy none -optimize original.jpg > stripped.jpg
    "$im" original.jpg -unsharp 0x1.2+0.8+0.02 -quality 92 sharpened.jpg
    "$im" original.jpg -evaluate multiply 1.05 -quality 92 bright5.jpg
    "$im" original.jpg -gravity center -crop 96%x96%+0+0 +repage -quality 92 crop2.jpg

    # Near-misses.
    "$im" original.jpg -crop 90%x90%+0+0 +repage -quality 92 near-crop10.jpg
    "$im" original.jpg -gravity center -crop 75%x75%+0+0 +repage -quality 92 near-crop25.jpg
    "$im" original.jpg -flop -quality 92 near-mirror.jpg
    local shift=$((10#$number % 3 + 1))
    local dx=$((w * shift / 100)) dy=$((h * shift / 200))
    "$im" "$base" -crop "${cw}x${ch}+$((x0 + dx))+$((y0 + dy))" +repage -quality 92 near-shift.jpg
    # A rectangle of 12 % of the area (40 % by 30 %) from another photo.
    local rw=$((cw * 40 / 100)) rh=$((ch * 30 / 100))
    "$im" "$other[0]" -background white -alpha remove -alpha off -colorspace sRGB -resize "${rw}x${rh}^" \
        -gravity center -extent "${rw}x${rh}" patch.ppm
    "$im" original.jpg patch.ppm -geometry "+$((cw * 45 / 100))+$((ch * 20 / 100))" -composite -quality 92 near-region12.jpg
    # A photo with no colour at all has no black-and-white or recoloured
    # version but itself: those would be copies, so they are not made.
    if [ "$(identify -format '%[type]' original.jpg)" != Grayscale ]; then
        "$im" original.jpg -colorspace Gray -quality 92 near-grey.jpg
        "$im" original.jpg \( +clone -gravity center -crop 50%x50%+0+0 +repage -modulate 100,100,167 \) \
            -gravity center -composite -quality 92 near-recolour.jpg
    fi
    # In colour even from a grey photo, which ImageMagick would keep grey.
    "$im" original.jpg -colorspace sRGB -type TrueColor -sepia-tone 80% -quality 92 near-sepia.jpg
    rm -f "$base" patch.ppm
}
export -f make_family
export im

mapfile -t paths < <(awk '!/^#/ {print $1 $2}' "$sources")
count=${#paths[@]}
for ((index = 0; index < count; ++index)); do
    number=$(printf '%03d' $((index + 1)))
    [ -f "$work/similar/$number/near-sepia.jpg" ] && continue
    printf '%s\0%s\0%s\0%s\0' "$number" "$work/unpacked/${paths[index]}" \
        "$work/unpacked/${paths[(index + 1) % count]}" "$work/similar/$number"
done | xargs -0 -n4 -P"$(nproc)" bash -c 'make_family "$@"' _
echo "$count photos in $work/similar"
