#!/bin/bash
# Installs the Debian 12 packages Bouncetron needs, and nothing already there:
#
#   bash scripts/install-deps.sh play    building and playing the game
#   bash scripts/install-deps.sh test    that, and building and running every test
#
# As root it installs them with apt-get, otherwise through sudo; with neither it names the
# missing packages and the command that installs them, and fails.
set -euo pipefail

play_packages=(cmake g++ make pkg-config libsdl2-dev libadplug-dev libpng-dev libinih-dev
  libsoxr-dev libenet-dev libsodium-dev libzstd-dev)
# clang and its runtime: the fuzzing; xvfb to xfonts-base: the real window on a private X
# screen (SDL's X11 message box needs the core X fonts); man-db: the manual pages' check;
# build-essential to appstream: the Debian package, built and checked.
test_packages=(libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth xdotool
  x11-utils imagemagick sox desktop-file-utils xfonts-base man-db build-essential debhelper
  lintian appstream libsamplerate0-dev libspeexdsp-dev)
# iproute2, vde2, nftables: the network play's tests between namespaces, with delay, loss and
# partitions.
test_packages+=(iproute2 vde2 nftables)

case "${1:-}" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: bash scripts/install-deps.sh play|test" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]})) || exit 0

install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $(id -u) -eq 0 ]]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive "${install[@]}"
elif command -v sudo >/dev/null; then
  sudo apt-get update
  sudo env DEBIAN_FRONTEND=noninteractive "${install[@]}"
else
  echo "Bouncetron needs these packages for $1, and they are not installed:" >&2
  echo "  ${missing[*]}" >&2
  echo "Without root rights or sudo they cannot be installed from here. As root, run:" >&2
  echo "  apt-get update && ${install[*]}" >&2
  exit 1
fi
