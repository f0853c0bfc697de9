#!/bin/bash
# Measures the real game in its window under Xvfb, from outside: what presenting costs and
# the memory it takes, the time from start to the first menu picture, the CPU use of the waiting main menu, the frame period at each game
# speed 0 to 5 on the speed screen and in a rally, the sound thread's share of a core while
# the music plays, and the delay of the sound path. Not part of the test suite.
#
#   bash scripts/measure-window.sh [BUILD_DIR]     (default: build)
#
# Frames are counted by reading the game's memory from outside (/proc/PID/mem and
# process_vm_readv, as a debugger would; it needs root or ptrace rights): the speed screen's
# ball in the screen model, followed along its known path, and the rally's frameCount. The
# game is not changed or told; the reads take a few microseconds, on another core, every
# 0.1 ms (as fast as they go at gameSpeed 0). The sleeping watchers run at a realtime
# priority, where allowed, so that a busy machine does not starve them; a busy machine still
# takes the game thread off its core now and then, which shows as stalls.
#
# The sound goes through SDL's disk driver, which takes a buffer every whole millisecond
# count (11 ms for the game's 11.6 ms buffers, plus the write): its clock runs 2 to 4 %
# fast, more than a real sound device's ever does; SDL_DISKAUDIODELAY=12 makes it 5 to 6 %
# slow. It writes its file through the C library's 4096-byte buffer, two of its buffers
# at a time, and the sound path's delay is read from when the file grows.
#
# Before all that, what presenting costs: the display's share of a core, every thread of it
# counted (the window's main thread, and a GL driver's worker threads where it has them), at
# each window size and renderer, with the presents a second and the X server's own share; and
# the game's resident memory at 960 x 720, in full screen and after a storm of resizes.
#
# Environment: PARTS (default "display memory timing": which of the three to run; timing is
# everything else), SECONDS_PER_SPEED (default 4), LEAD_MINUTES (default 0; the sound path's
# delay is measured at the start and then once a minute for this long), WINDOW_SIZES (default
# "960x720 1920x1080 3840x2160"), RENDERERS (default "auto opengl": the game's own choice, or
# what SDL_RENDER_DRIVER names), DISPLAY_SCREEN (default 3840x2160), DISPLAY_SECONDS (default
# 5), MEMORY_SCREENS (default "3840x2160 7680x4320"); the game's own settings
# (BOUNCETRON_FM_CORE, SDL_DISKAUDIODELAY) pass through to it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
export BOUNCETRON_SOURCE_DIR=$PWD BOUNCETRON_BINARY_DIR=$build BOUNCETRON_DATA_DIR=$build/data
[[ -x "$build/bouncetron" ]] || { echo "no $build/bouncetron: build first" >&2; exit 1; }
seconds_per_speed=${SECONDS_PER_SPEED:-4}
lead_minutes=${LEAD_MINUTES:-0}
source tests/e2e/x_session.sh
x_session_start

cc -O2 -I src -o "$x_work/frame_peek" scripts/frame_peek.c -lm
cc -O2 -o "$x_work/first_picture" scripts/first_picture.c -lX11
# Where the fields the watchers read sit in the game's records, from the game's own headers.
cat >"$x_work/offsets.cpp" <<'CPP'
#include <cstddef>
#include <cstdio>
#include "match/pacer.h"
#include "platform/screen.h"
#include "shell/game_state.h"
int main() {
  std::printf("%zu %zu %zu\n", offsetof(ScreenModel, pixels), offsetof(MatchState, frameCount),
              offsetof(PacerState, calibrationCount));
}
CPP
g++ -std=c++20 -Wno-invalid-offsetof -I src -o "$x_work/offsets" "$x_work/offsets.cpp"
read -r pixels_offset frame_count_offset calibration_offset < <("$x_work/offsets")

# A realtime priority keeps the watchers on time on a loaded machine, where allowed.
rt=()
chrt -f 10 true 2>/dev/null && rt=(chrt -f 10)
peek() { "${rt[@]}" "$x_work/frame_peek" "$@"; }
value() { sed -n "s/.*[ ^]$1=\([^ ]*\).*/\1/p" <<<" $2"; }
parts=" ${PARTS:-display memory timing} "
hz=$(getconf CLK_TCK)

# CPU ticks of one process or thread (its stat file).
ticks_of() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1" 2>/dev/null || echo 0; }
# "TID COMM TICKS" for every thread of the game.
game_threads() {
  local task
  for task in /proc/"$x_game_pid"/task/*; do
    echo "${task##*/} $(tr ' ' _ <"$task/comm" 2>/dev/null) $(ticks_of "$task/stat")"
  done
}
# The game's own address of one of its variables, from the symbol table; "" when it has none.
game_symbol() {
  local base offset
  base=$(awk -v exe="$build/bouncetron" '$6 == exe && $3 == "00000000" {
    split($1, r, "-"); print "0x" r[1]; exit }' "/proc/$x_game_pid/maps")
  offset=$(nm "$build/bouncetron" | awk -v s="$1" '$3 == s { print $1 }')
  [[ -z "$offset" ]] || printf '0x%x' $((base + 0x$offset))
}
resident_mb() { awk -v f="$1" '$1 == f ":" { printf "%d", $2 / 1024 }' "/proc/$x_game_pid/status"; }
# The speed screen at gameSpeed 0: its ball moves at every present, so every present is a new
# picture, as in a rally, with no serve waiting for a key.
to_busy_speed_screen() {
  x_game_window_wait
  x_snap_until 20 "$x_work/busy.png" menu_on_item_1 || x_fail "no main menu"
  x_keys Down Down Down Down Return
  sleep 0.5
  x_keys minus minus
}
window_to() { # WIDTHxHEIGHT, or "fullscreen"
  if [[ $1 == fullscreen ]]; then x_keys alt+Return; else xdotool windowsize "$x_game_window" "${1%x*}" "${1#*x}"; fi
  sleep 1.5
}

# --- What presenting costs, every thread of the display counted.
measure_display() {
  local seconds=${DISPLAY_SECONDS:-5} renderer size counter a b pc0 pc1 xs0 xs1 line
  x_server_kill
  X_SCREEN="${DISPLAY_SCREEN:-3840x2160}x24" x_server_start
  echo "## Presenting (screen ${DISPLAY_SCREEN:-3840x2160}, ${seconds} s each, the speed screen at gameSpeed 0)"
  echo
  echo "| renderer | window | presents a second | display, % of a core | of it GL workers | X server | resident |"
  echo "|---|---|---|---|---|---|---|"
  for renderer in ${RENDERERS:-auto opengl}; do
    for size in ${WINDOW_SIZES:-960x720 1920x1080 3840x2160}; do
      # SDL's software renderer draws into X shared memory only when told not to use GL.
      case $renderer in
        auto) x_game_start display ;;
        software) x_game_start display SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ;;
        *) x_game_start display SDL_RENDER_DRIVER="$renderer" ;;
      esac
      to_busy_speed_screen
      window_to "$size"
      counter=$(game_symbol _ZN12_GLOBAL__N_119presentedFrameCountE)
      game_threads >"$x_work/display0"
      xs0=$(ticks_of "/proc/$x_server_pid/stat")
      [[ -n "$counter" ]] && pc0=$("$x_work/frame_peek" int32 "$x_game_pid" "$counter")
      sleep "$seconds"
      [[ -n "$counter" ]] && pc1=$("$x_work/frame_peek" int32 "$x_game_pid" "$counter")
      game_threads >"$x_work/display1"
      xs1=$(ticks_of "/proc/$x_server_pid/stat")
      # The display is every thread but the game's (the busiest) and the sound's.
      line=$(awk -v hz="$hz" -v s="$seconds" 'NR == FNR { b[$1] = $3; next }
        { d[$1] = $3 - b[$1]; c[$1] = $2; if (d[$1] > top) { top = d[$1]; game = $1 } }
        END { for (t in d) if (t != game && c[t] !~ /^SDLAudio/) { all += d[t]; if (c[t] ~ /^llvmpipe/) gl += d[t] }
          printf "%.1f | %.1f", 100 * all / hz / s, 100 * gl / hz / s }' "$x_work/display0" "$x_work/display1")
      echo "| $renderer | $size | $([[ -n "$counter" ]] && echo $(((pc1 - pc0) / seconds)) || echo -) |" \
        "$line | $(awk -v d=$((xs1 - xs0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * d / hz / s }') |" \
        "$(resident_mb VmRSS) MB |"
      x_stop_sigterm
      x_game_wait_exit 5
    done
  done
  echo
}

# --- Resident memory at 960 x 720, in full screen, and after a storm of resizes.
measure_memory() {
  local screen before full peak after size
  echo "## Resident memory"
  echo
  echo "| screen | 960 x 720 | full screen | peak in the storm | 960 x 720 after it |"
  echo "|---|---|---|---|---|"
  for screen in ${MEMORY_SCREENS:-3840x2160 7680x4320}; do
    x_server_kill
    X_SCREEN="${screen}x24" x_server_start
    x_game_start memory
    to_busy_speed_screen
    window_to 960x720
    before=$(resident_mb VmRSS)
    window_to fullscreen
    full=$(resident_mb VmRSS)
    x_keys alt+Return # back to the window, for the storm
    for _ in 1 2 3; do
      for size in 16000x12000 640x480 7680x4320 3840x2160 12000x300 300x9000 1920x1080; do
        xdotool windowsize "$x_game_window" "${size%x*}" "${size#*x}"
        sleep 0.2
      done
    done
    window_to 960x720
    echo "| $screen | $before MB | $full MB | $(resident_mb VmHWM) MB | $(resident_mb VmRSS) MB |"
    x_stop_sigterm
    x_game_wait_exit 5
  done
  echo
}

[[ $parts == *" display "* ]] && measure_display
[[ $parts == *" memory "* ]] && measure_memory
[[ $parts == *" timing "* ]] || exit 0
x_server_kill
x_server_start

# --- Start-up: the wall-clock time from starting the game to its first menu picture.
"$x_work/first_picture" 30 CBCB00 >"$x_work/first.txt" &
watcher=$!
x_session_pids+=("$watcher")
sleep 0.3 # the watcher is looking before the game starts
started=$(date +%s.%N)
x_game_start measure
wait "$watcher" || x_fail "no menu picture: $(cat "$x_work/first.txt")"
first=$(cat "$x_work/first.txt")
window_ms=$(awk -v a="$(value window_s "$first")" -v s="$started" 'BEGIN { printf "%.0f", (a - s) * 1000 }')
menu_ms=$(awk -v a="$(value picture_s "$first")" -v s="$started" 'BEGIN { printf "%.0f", (a - s) * 1000 }')
echo "start-up: window mapped after $window_ms ms, first menu picture after $menu_ms ms"
x_game_window_wait
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu"

exe_base=$(awk -v exe="$build/bouncetron" '$6 == exe && $3 == "00000000" {
  split($1, r, "-"); print "0x" r[1]; exit }' "/proc/$x_game_pid/maps")
symbol() { printf '0x%x' $((exe_base + 0x$(nm "$build/bouncetron" | awk -v s="$1" '$3 == s { print $1 }'))); }
screen_pixels=$(printf '0x%x' $(($(symbol screen) + pixels_offset)))
frame_count=$(printf '0x%x' $(($(symbol matchState) + frame_count_offset)))
calibration=$(printf '0x%x' $(($(symbol pacerState) + calibration_offset)))

# CPU time of each thread of the game, "TID TICKS" lines.
thread_ticks() {
  local task
  for task in /proc/"$x_game_pid"/task/*; do
    awk -v tid="${task##*/}" '{ sub(/^.*\) /, ""); print tid, $12 + $13 }' "$task/stat" 2>/dev/null || true
  done
}
# Percent of one core used by the threads between two thread_ticks outputs over SECONDS.
share() { # before-file after-file seconds [tid]
  awk -v hz="$hz" -v s="$3" -v tid="${4:-}" 'NR == FNR { b[$1] = $2; next }
    tid == "" || $1 == tid { t += $2 - b[$1] } END { printf "%.1f", 100 * t / hz / s }' "$1" "$2"
}
# The same for every thread but the game's and the sound's: the display, all of it.
display_share() { # before-file after-file seconds
  awk -v hz="$hz" -v s="$3" -v game="$game_tid" -v audio="$audio_tid" 'NR == FNR { b[$1] = $2; next }
    $1 != game && $1 != audio { t += $2 - b[$1] } END { printf "%.1f", 100 * t / hz / s }' "$1" "$2"
}
audio_tid=$(grep -l '^SDLAudio' /proc/"$x_game_pid"/task/*/comm | head -1 | awk -F/ '{ print $5 }')

# --- The main menu waiting for a key, 10 s.
sleep 1
thread_ticks >"$x_work/menu0"
sleep 10
thread_ticks >"$x_work/menu1"

# --- The speed screen: item 5. It opens at gameSpeed 2.0; "-" and "+" step by 1.0. The
# first visit calibrates the pacer.
x_keys Down Down Down Down Return
sleep 1
calibration_count=$("$x_work/frame_peek" int32 "$x_game_pid" "$calibration")
echo "pacer: calibrationCount $calibration_count iterations per tick"
declare -A speed_line rally_line
thread_ticks >"$x_work/speed0"
x_keys minus minus
for s in 0 1 2 3 4 5; do
  ((s == 0)) || x_keys plus
  sleep 0.5
  if ((s == 0)); then
    # As fast as the reads go (a picture every few tens of microseconds), so that even at
    # gameSpeed 0 two pictures are only some tens of frames apart.
    speed_line[$s]=$("$x_work/frame_peek" ball "$x_game_pid" "$screen_pixels" "$seconds_per_speed" 0)
  else
    speed_line[$s]=$(peek ball "$x_game_pid" "$screen_pixels" "$seconds_per_speed" 100)
  fi
  echo "speed screen, gameSpeed $s: ${speed_line[$s]}"
done
thread_ticks >"$x_work/speed1"
# The game thread is the one that worked hardest on the speed screen.
game_tid=$(awk 'NR == FNR { b[$1] = $2; next } { d = $2 - b[$1]; if (d > best) { best = d; tid = $1 } }
  END { print tid }' "$x_work/speed0" "$x_work/speed1")
x_keys Escape
x_snap_until 10 "$x_work/menu2.png" menu_on_item_1 || x_fail "no menu after the speed screen"

# --- Rallies: a one-player match at each speed, "Ready?" answered by a Space every 30 ms
# (Space does nothing in a rally). The computer's paddle follows the ball; the player's
# stands, so points come often; a match may end within the measuring time, and the wait
# after it is left out like the serves'.
: >"$x_work/rally-cpu"
rally_seconds=0
for s in 0 1 2 3 4 5; do
  x_keys Down Down Down Down Return
  sleep 0.5
  # From whatever speed the last screen left: down to 0, then up to s.
  x_keys minus minus minus minus minus
  for ((k = 0; k < s; ++k)); do x_keys plus; done
  x_keys Escape
  x_snap_until 10 "$x_work/menu3.png" menu_on_item_1 || x_fail "no menu before the rally"
  x_keys Return
  sleep 0.3
  x_type A
  x_keys Return
  sleep 0.3
  x_keys n
  sleep 0.3
  (while :; do xdotool key space; sleep 0.03; done) &
  spacer=$!
  x_session_pids+=("$spacer")
  thread_ticks >"$x_work/rally0"
  rally_line[$s]=$(peek counter "$x_game_pid" "$frame_count" "$seconds_per_speed" 100)
  thread_ticks >"$x_work/rally1"
  awk 'NR == FNR { b[$1] = $2; next } { print $1, $2 - b[$1] }' "$x_work/rally0" "$x_work/rally1" \
    >>"$x_work/rally-cpu"
  rally_seconds=$((rally_seconds + seconds_per_speed))
  kill "$spacer"
  wait "$spacer" 2>/dev/null || true
  echo "rally, gameSpeed $s: ${rally_line[$s]}"
  x_keys Escape
  x_snap_until 10 "$x_work/menu4.png" menu_on_item_1 || x_fail "no menu after the rally"
done
# The rallies' CPU time by thread, summed over the measuring windows only.
awk '{ t[$1] += $2 } END { for (tid in t) print tid, t[tid] }' "$x_work/rally-cpu" >"$x_work/rally-sum"
awk '{ print $1, 0 }' "$x_work/rally-sum" >"$x_work/rally-zero"

# --- The sound path's delay: the speed screen at gameSpeed 0 starts the song's first notes
# a few microseconds after its box appears; the watcher finds that onset in the captured
# sound and the moment the driver took it. Now, and once a minute for LEAD_MINUTES.
x_keys Down Down Down Down Return
sleep 0.5
x_keys minus minus
x_keys Escape
x_snap_until 10 "$x_work/menu5.png" menu_on_item_1 || x_fail "no menu before the sound path"
lead_lines=()
measure_lead() {
  local line
  peek entry "$x_game_pid" "$screen_pixels" "$x_game_capture" 1.5 100 >"$x_work/lead.txt" &
  local watcher=$!
  sleep 0.3
  x_keys Down Down Down Down Return
  wait "$watcher" || true
  line="after $1 min: $(cat "$x_work/lead.txt")"
  lead_lines+=("$line")
  echo "sound path $line"
  x_keys Escape
  x_snap_until 10 "$x_work/menu6.png" menu_on_item_1 || x_fail "no menu after the sound path"
}
# How fast the driver takes frames, against the wall clock, over the whole of this part.
capture_bytes() { stat -c %s "$x_game_capture"; }
device_start_bytes=$(capture_bytes)
device_start=$(date +%s.%N)
for ((k = 0; k < 5; ++k)); do measure_lead 0; sleep 1; done
for ((m = 1; m <= lead_minutes; ++m)); do
  sleep 60
  measure_lead "$m"
done
device_rate=$(awk -v b0="$device_start_bytes" -v b1="$(capture_bytes)" -v t0="$device_start" \
  -v t1="$(date +%s.%N)" 'BEGIN { if (t1 - t0 > 1) printf "%.0f", (b1 - b0) / 4 / (t1 - t0); else print "-" }')

# --- Summary.
echo
echo "## Results"
echo
echo "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -1), load average" \
  "$(cut -d' ' -f1-3 /proc/loadavg) at the end; $(date -u '+%Y-%m-%d %H:%M UTC')."
echo
echo "Emulated chip: ${BOUNCETRON_FM_CORE:-the default core}; disk driver delay:" \
  "${SDL_DISKAUDIODELAY:-its default} ms a buffer."
echo
echo "Start-up: window mapped after $window_ms ms, first menu picture after $menu_ms ms."
echo
echo "Main menu waiting for a key, 10 s: whole process $(share "$x_work/menu0" "$x_work/menu1" 10) %" \
  "of a core; game thread $(share "$x_work/menu0" "$x_work/menu1" 10 "$game_tid") %," \
  "display (every thread of it) $(display_share "$x_work/menu0" "$x_work/menu1" 10) %," \
  "sound thread $(share "$x_work/menu0" "$x_work/menu1" 10 "$audio_tid") %."
echo
echo "Pacer: calibrationCount $calibration_count."
echo
echo "Frame period in ms, stalls left out (their count after the slash; in a rally most are"
echo "serves), and with the stalls in:"
echo
echo "| gameSpeed | added wait | speed screen | with stalls | rally | with stalls and serves |"
echo "|---|---|---|---|---|---|"
for s in 0 1 2 3 4 5; do
  expected=$(awk -v s="$s" 'BEGIN { printf "%.3f", s * 54.9 / 54 }')
  echo "| $s | $expected | $(value period_without_stalls_ms "${speed_line[$s]}") / $(value stalls "${speed_line[$s]}")" \
    "| $(value period_ms "${speed_line[$s]}") | $(value period_without_stalls_ms "${rally_line[$s]}") /" \
    "$(value stalls "${rally_line[$s]}") | $(value period_ms "${rally_line[$s]}") |"
done
echo
rally_share() { share "$x_work/rally-zero" "$x_work/rally-sum" "$rally_seconds" "$@"; }
echo "In the rallies (${rally_seconds} s of measuring): whole process $(rally_share) % of a core;" \
  "sound thread $(rally_share "$audio_tid") %, game thread $(rally_share "$game_tid") %," \
  "display (every thread of it) $(display_share "$x_work/rally-zero" "$x_work/rally-sum" "$rally_seconds") %."
echo
echo "Sound path (the disk driver took $device_rate frames a second of the wall clock; nominal 44100):"
for line in "${lead_lines[@]}"; do echo "- $line"; done
echo
echo "Note onsets in the whole capture, and those on the first frame of a driver's buffer" \
  "(one in 512 by chance): $("$x_work/frame_peek" buffer-starts "$x_game_capture")."
