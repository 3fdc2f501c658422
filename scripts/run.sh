#!/usr/bin/env bash
# Installs what is missing, builds, makes the empty catalogue if there is none,
# and starts Fotarium.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ensure_packages "${BUILD_PACKAGES[@]}"
build
"$BUILD/bin/fotarium-setup"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  ensure_packages xvfb xauth
  echo "There is no display to show Fotarium on (neither DISPLAY nor WAYLAND_DISPLAY is set)."
  echo "Start it on a desktop, or on a virtual display with:"
  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $BUILD/bin/fotarium"
  exit 1
fi
exec "$BUILD/bin/fotarium"
