#!/bin/bash
# Measures how far note onsets in the rendered sound lie from the key-on writes that start
# them: in the replay's WAV against its register log, and in bouncetron-zvr's render
# against its trace. A one-voice probe song with rests between its notes gives onsets out
# of silence that can be timed to the sample; the shipped songs are timed where a note
# starts out of silence. Not part of the test suite.
#
#   bash bench/measure-onsets.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
replay=$build/tools/replay/bouncetron-replay
zvr=$build/tools/zvr/bouncetron-zvr
onset_error=$build/bench/probes/onset_error
[[ -x "$replay" && -x "$zvr" ]] || { echo "no tools in $build: build first" >&2; exit 1; }
[[ -x "$onset_error" ]] || { echo "no $onset_error: build with BOUNCETRON_BENCH on" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-onsets.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A pure tone (the modulator silent) that starts at once and stops at once, an eighth on
# and an eighth off, at four pitches.
cat >"$work/probe.song" <<'SONG'
title Onset probe
tempo 120
time 4/4
instrument probe
  modulator multiplier 1 level 63 attack 15 decay 0 sustain 0 release 15 envelope sustained
  carrier   multiplier 1 level 0 attack 15 decay 0 sustain 0 release 15 envelope sustained
end
voice 1 probe
repeat 20
  bar
    1: A5/8 r/8 E5/8 r/8 A4/8 r/8 C6/8 r/8
end
SONG
"$zvr" compile "$work/probe.song" -o "$work/probe.zvr" >/dev/null

# The replay plays the current song on the speed screen (item 5) at its gameSpeed 2.0: the
# probe stands in for all three songs in a data folder of its own.
mkdir "$work/data"
cp "$build/data/basefont.dat" "$work/data/"
for song in mking sonata groovy; do cp "$work/probe.zvr" "$work/data/$song.zvr"; done
printf 'wait 1\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 42\nkey Escape\nwait 1\n' \
  >"$work/speed.txt"

echo "replay, probe song on the speed screen:"
"$replay" --data "$work/data" --registers "$work/probe.log" --wav "$work/probe.wav" \
  "$work/speed.txt" >/dev/null
"$onset_error" "$work/probe.log" "$work/probe.wav"

for song in mking sonata groovy; do
  echo "replay, $song.zvr on the speed screen (onsets out of silence only):"
  cp "$build/data/$song.zvr" "$work/data/mking.zvr"
  "$replay" --data "$work/data" --registers "$work/$song.log" --wav "$work/$song.wav" \
    "$work/speed.txt" >/dev/null
  "$onset_error" "$work/$song.log" "$work/$song.wav" || true
done

for interval in 0.002 0.0005; do
  echo "bouncetron-zvr render against trace, probe song, a MusicTick every $interval s:"
  calls=$(awk -v i="$interval" 'BEGIN { printf "%d", 41 / i }')
  "$zvr" trace "$work/probe.zvr" --calls "$calls" --interval "$interval" >"$work/trace.txt"
  "$zvr" render "$work/probe.zvr" -o "$work/render.wav" --seconds 41 --interval "$interval" >/dev/null
  "$onset_error" "$work/trace.txt" "$work/render.wav"
done

# A linear-phase conversion, an ideal one too, rings ahead of a sharp onset, so its first
# sample above the threshold comes before the sound itself starts. Where the sound starts is
# read on the chip's own samples (each write on the chip frame the 44.1 kHz path puts it on);
# the conversions are read beside them for how far their ringing reaches ahead.
probe=$build/bench/sound_artefacts
echo "groovy.zvr, bouncetron-zvr render (onsets out of silence only):"
"$zvr" trace "$build/data/groovy.zvr" --calls 15500 >"$work/groovy-trace.txt"
"$zvr" render "$build/data/groovy.zvr" -o "$work/groovy-game.wav" --seconds 31 >/dev/null
read -r latency_frames reach_chip_frames < <(TMPDIR=$work "$probe" chip "$build/data/groovy.zvr" 31 "$work/groovy-chip.wav")
sox -D "$work/groovy-chip.wav" -b 16 "$work/groovy-ideal.wav" rate -v 44100 trim "${latency_frames}s"
# A write due at output frame n = ceil(t * 44100) lands on chip frame (n - 1) * 1381 / 1225
# + 1 + the reach (in whole frames), and frame 0 for n = 0.
awk -v reach="$reach_chip_frames" '{
  n = $2 * 44100; n = (n == int(n)) ? n : int(n) + 1
  chip = n == 0 ? 0 : int((n - 1) * 1381 / 1225) + 1 + reach
  printf "%s %.9f %s %s\n", $1, chip / 49716, $3, $4 }' "$work/groovy-trace.txt" >"$work/groovy-chip-trace.txt"
printf '  the game at 44.1 kHz:          '; "$onset_error" "$work/groovy-trace.txt" "$work/groovy-game.wav" || true
printf '  sox rate -v of the chip:       '; "$onset_error" "$work/groovy-trace.txt" "$work/groovy-ideal.wav" || true
printf "  the chip's own samples:        "; "$onset_error" "$work/groovy-chip-trace.txt" "$work/groovy-chip.wav" || true
