#!/bin/bash
# Measures each song's level as bouncetron-zvr renders it: RMS and peak over one whole loop
# (from the first call to the call after the first end command, calls 2 ms apart from
# midnight), the peak of what lies below 20 Hz, and the RMS of each stretch of a few seconds
# (STRETCH_SECONDS, default 8), to see where a song is loud or quiet. Not part of the test suite; the level test is tests/songs/song_levels_test.cpp.
#
#   bash bench/measure-song-levels.sh [BUILD_DIR] [SONG.zvr ...]   (default: build, the
#   built songs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
shift || true
zvr=$build/tools/zvr/bouncetron-zvr
[[ -x "$zvr" ]] || { echo "no bouncetron-zvr in $build: build first" >&2; exit 1; }
songs=("$@")
[[ ${#songs[@]} -gt 0 ]] || songs=("$build"/data/*.zvr)
stretch=${STRETCH_SECONDS:-8}
work=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-levels.XXXXXX")
trap 'rm -rf "$work"' EXIT

for song in "${songs[@]}"; do
  name=$(basename "$song" .zvr)
  # The loop ends at the call after the earliest channel meets its end command.
  loop=$("$zvr" sync "$song" --interval 0.002 --start 0 --loops 1 |
    awk '/ends at/{if (e == "" || $5 < e) e = $5} END{printf "%.6f", e + 0.002}')
  "$zvr" render "$song" -o "$work/$name.wav" --seconds "$loop"
  levels=$(sox "$work/$name.wav" -n remix 1 stats 2>&1 |
    awk '/^Pk lev dB/{pk = $4} /^RMS lev dB/{rms = $4} END{printf "RMS %6.2f dBFS, peak %6.2f dBFS", rms, pk}')
  # What lies below 20 Hz: a steep low-pass, then its peak.
  rumble=$(sox "$work/$name.wav" -n remix 1 sinc -20 stats 2>&1 | awk '/^Pk lev dB/{print $4}')
  echo "$name: one loop of $loop s: $levels, below 20 Hz peak $rumble dBFS"
  for ((from = 0; from < ${loop%.*}; from += stretch)); do
    rms=$(sox "$work/$name.wav" -n remix 1 trim "$from" "$stretch" stats 2>&1 |
      awk '/^RMS lev dB/{print $4}')
    printf '  %4d s  RMS %6s dBFS\n' "$from" "$rms"
  done
done
