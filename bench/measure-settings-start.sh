#!/bin/bash
# Measures what the settings file costs at start: the wall-clock time from starting the game
# to its first menu picture under Xvfb, RUNS times (default 9) without a settings file and
# RUNS times with a long one (every setting, every key and button moved, and a hundred
# comment lines), the two kinds taking turns; prints each kind's median and its spread. Not
# part of the test suite.
#
#   bash bench/measure-settings-start.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
export BOUNCETRON_SOURCE_DIR=$PWD BOUNCETRON_BINARY_DIR=$build BOUNCETRON_DATA_DIR=$build/data
probes=$build/bench/probes
[[ -x "$probes/first_picture" ]] || { echo "no $probes/first_picture: build first" >&2; exit 1; }
runs=${RUNS:-9}
source tests/e2e/x_session.sh
x_session_start

home="$x_work/home"
mkdir -p "$home/.config/bouncetron"
long_file() {
  local i
  for ((i = 0; i < 100; ++i)); do echo "# a comment line of the player's, number $i"; done
  printf '%s\n' 'fullscreen = no' 'window-scale = 2' 'integer-scaling = no' 'volume = 100' \
    'mute = no' 'no-pause-on-focus-loss = no' 'fm-core = nuked' '[keys]' 'player1_up = Q' \
    'player1_down = A' 'player1_stop = Z' 'up = I, Up' 'down = K, Down' 'enter = Return, Space' \
    'escape = Escape' 'pause = P, Pause' 'mute = F8' 'volume_down = F9' 'volume_up = F10' \
    'fullscreen = F11' 'screenshot = F12' 'recording = Shift+F12' '[buttons]' \
    'player1_up = dpup' 'up = dpup' 'pause = guide'
}

first_picture_ms() {
  "$probes/first_picture" 30 CBCB00 >"$x_work/first.txt" &
  local watcher=$!
  x_session_pids+=("$watcher")
  sleep 0.3 # the watcher is looking before the game starts
  local started
  started=$(date +%s.%N)
  x_game_start measure HOME="$home" XDG_CONFIG_HOME="$home/.config" BOUNCETRON_WINDOW_SCALE=2
  wait "$watcher" || x_fail "no menu picture: $(cat "$x_work/first.txt")"
  sed -n 's/.*picture_s=\([^ ]*\).*/\1/p' "$x_work/first.txt" |
    awk -v s="$started" '{ printf "%.0f\n", ($1 - s) * 1000 }'
  kill -TERM "$x_game_pid"
  x_game_wait_exit 5
}

without=()
with=()
for ((run = 0; run < runs; ++run)); do
  rm -f "$home/.config/bouncetron/bouncetron.conf"
  without+=("$(first_picture_ms)")
  long_file >"$home/.config/bouncetron/bouncetron.conf"
  with+=("$(first_picture_ms)")
done
summary() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
  printf "median %d ms (from %d to %d ms, %d runs)\n", v[int((NR + 1) / 2)], v[1], v[NR], NR }'; }
echo "first menu picture without a settings file: $(summary "${without[@]}")"
echo "first menu picture with a long settings file ($(long_file | wc -l) lines): $(summary "${with[@]}")"
