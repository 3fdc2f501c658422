#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The tools row: the benchmarks compare with sqlite3, djpeg and xxhsum, pdftoppm and
# xvfb-run are for looking at the program; e2fsprogs gives chattr to the tests;
# the fonts give the offscreen tests real text metrics; the install test checks
# the desktop entry and the AppStream data with desktop-file-utils and
# appstream, and dpkg-dev lets CPack make the Debian package, which the same
# test has lintian check; locales gives the benchmarks a UTF-8 collation;
# openbox (a window manager under Xvfb) and imagemagick (capturing and
# shrinking it) are for resources/make-screenshot.sh, the README's picture.
ensure_packages "${BUILD_PACKAGES[@]}" sqlite3 libjpeg-turbo-progs xxhash poppler-utils xvfb xauth \
                e2fsprogs fonts-dejavu-core desktop-file-utils appstream dpkg-dev lintian locales \
                openbox imagemagick
build
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"
