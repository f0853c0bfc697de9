#!/bin/bash
# Builds the game and starts it with its data folder as the current directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target bouncetron bouncetron_data
cd build/data && exec ../bouncetron
