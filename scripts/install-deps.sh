#!/bin/bash
# Installs what building, playing and testing Bouncetron needs on Debian 12 (run as root,
# or with sudo available). Packages already present are left alone.
set -euo pipefail
# xfonts-base: SDL's X11 message box (the font-missing notice) needs the core X fonts.
packages=(cmake g++ make pkg-config libsdl2-dev libadplug-dev libpng-dev libgtest-dev
  libbenchmark-dev clang libclang-rt-14-dev xvfb xauth xdotool imagemagick sox
  desktop-file-utils xfonts-base x11-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
