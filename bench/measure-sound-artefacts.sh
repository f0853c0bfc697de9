#!/bin/bash
# Measures what the way out after the chip adds to the shipped songs, on both cores:
# - each song's difference, over its first 30 s, from an ideal conversion (sox's rate -v) of
#   the very chip samples the game's converter was given;
# - the thump of a song change, against the new song started on a silent chip;
# - the 5-16 kHz tick at note boundaries, against the level between notes.
# Not part of the test suite (the tests are tests/fm/rate_converter_test.cpp and, for the
# song change, tests/fm/emulator_test.cpp; for the tick, tests/music/struck_notes_test.cpp).
#
#   bash bench/measure-sound-artefacts.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
probe=$build/bench/sound_artefacts
zvr=$build/tools/zvr/bouncetron-zvr
[[ -x "$probe" && -x "$zvr" ]] || { echo "no sound_artefacts or bouncetron-zvr in $build: build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-artefacts.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
data=$build/data

for core in nuked mame; do
  export BOUNCETRON_FM_CORE=$core
  for song in groovy mking sonata; do
    # The game's 44.1 kHz render starts the converter's latency after the chip's samples do.
    read -r latency_frames _ < <("$probe" chip "$data/$song.zvr" 31 "$work/chip.wav")
    "$zvr" render "$data/$song.zvr" -o "$work/game.wav" --seconds 31
    sox "$work/chip.wav" -e floating-point -b 32 "$work/ideal.wav" rate -v 44100 trim "${latency_frames}s"
    signal=$(sox "$work/game.wav" -n remix 1 trim 0 30 stats 2>&1 | awk '/^RMS lev dB/{print $4}')
    difference=$(sox -m "$work/ideal.wav" -v -1 "$work/game.wav" -n remix 1 trim 0 30 stats 2>&1 |
      awk '/^RMS lev dB/{print $4}')
    echo "$song ($core): first 30 s at $signal dBFS, differs from an ideal conversion by" \
      "$difference dBFS, $(awk -v d="$difference" -v s="$signal" 'BEGIN{printf "%.1f", d - s}') dB relative"
  done
  "$probe" change "$data/groovy.zvr" "$data/sonata.zvr" 6.5
  "$probe" change "$data/sonata.zvr" "$data/mking.zvr" 7.3
  "$probe" change "$data/mking.zvr" "$data/groovy.zvr" 5.1
  for song in mking sonata; do "$probe" ticks "$data/$song.zvr" 30; done
done
