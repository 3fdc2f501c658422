# Shared by the run and test scripts: install what is missing, then build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FOTARIUM_BUILD_DIR:-$ROOT/build}"

# What the program needs to build and run. libicu-dev: the catalogue makes the
# list's collation sort keys through ICU itself (the library Qt collates with),
# as bytes in one buffer instead of one QCollatorSortKey object per text.
BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev libsqlite3-dev libjpeg62-turbo-dev
                libgtest-dev libgmock-dev libbenchmark-dev libxxhash-dev libicu-dev)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}
