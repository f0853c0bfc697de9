#!/bin/bash
# Measures the sparing pacer (--spare-cpu) against the busy loop in the same run: the frame
# period at each gameSpeed 0 to 5, on the speed screen and in a rally, and the process's share
# of a core (every thread) meanwhile. Not part of the test suite.
#
#   bash bench/measure-pacer.sh [BUILD_DIR]     (default: build)
#
# As bench/measure-window.sh does, the frames are counted from outside by reading the game's
# memory (root or ptrace rights needed): the speed screen's ball along its known path and the
# rally's frameCount. The two ways take turns, ROUNDS times (default 1), so that both see the
# same machine. SECONDS_PER_SPEED (default 4) sets how long each speed is watched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
export BOUNCETRON_SOURCE_DIR=$PWD BOUNCETRON_BINARY_DIR=$build BOUNCETRON_DATA_DIR=$build/data
[[ -x "$build/bouncetron" ]] || { echo "no $build/bouncetron: build first" >&2; exit 1; }
probes=$build/bench/probes
[[ -x "$probes/frame_peek" && -x "$probes/record_offsets" ]] ||
  { echo "no probes in $probes: build with BOUNCETRON_BENCH on" >&2; exit 1; }
seconds=${SECONDS_PER_SPEED:-4}
rounds=${ROUNDS:-1}
source tests/e2e/x_session.sh
x_session_start
x_server_start

read -r pixels_offset frame_count_offset calibration_offset < <("$probes/record_offsets")
rt=()
chrt -f 10 true 2>/dev/null && rt=(chrt -f 10)
peek() { "${rt[@]}" "$probes/frame_peek" "$@"; }
value() { sed -n "s/.*[ ^]$1=\([^ ]*\).*/\1/p" <<<" $2"; }
hz=$(getconf CLK_TCK)
process_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$x_game_pid/stat"; }
share() { awk -v d=$(($2 - $1)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * d / hz / s }'; }
symbol() {
  local base
  base=$(awk -v exe="$build/bouncetron" '$6 == exe && $3 == "00000000" {
    split($1, r, "-"); print "0x" r[1]; exit }' "/proc/$x_game_pid/maps")
  printf '0x%x' $((base + 0x$(nm "$build/bouncetron" | awk -v s="$1" '$3 == s { print $1 }')))
}
# One watch of SECONDS: "period_ms period_without_stalls_ms cpu_percent".
watch() { # ball|counter address
  local t0 t1 line
  t0=$(process_ticks)
  if [[ $1 == ball ]]; then line=$(peek ball "$x_game_pid" "$2" "$seconds" 100)
  else line=$(peek counter "$x_game_pid" "$2" "$seconds" 100); fi
  t1=$(process_ticks)
  echo "$(value period_ms "$line") $(value period_without_stalls_ms "$line") $(share "$t0" "$t1")"
}

declare -A result calibration
measure() { # mode: busy or spare
  local mode=$1 s k
  if [[ $mode == spare ]]; then x_game_start pacer BOUNCETRON_SPARE_CPU=1; else x_game_start pacer; fi
  x_game_window_wait
  x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu"
  local pixels frames counted
  pixels=$(printf '0x%x' $(($(symbol screen) + pixels_offset)))
  frames=$(printf '0x%x' $(($(symbol matchState) + frame_count_offset)))
  counted=$(printf '0x%x' $(($(symbol pacerState) + calibration_offset)))
  # The speed screen opens at gameSpeed 2 and calibrates the pacer on its first frame.
  x_keys Down Down Down Down Return
  sleep 1
  calibration[$mode]="${calibration[$mode]:-} $("$probes/frame_peek" int32 "$x_game_pid" "$counted")"
  x_keys minus minus
  for s in 0 1 2 3 4 5; do
    ((s == 0)) || x_keys plus
    sleep 0.5
    result[$mode,speed,$s]="${result[$mode,speed,$s]:-} $(watch ball "$pixels")"
    x_note "$mode, speed screen at gameSpeed $s: ${result[$mode,speed,$s]}" >&2
  done
  x_keys Escape
  x_snap_until 10 "$x_work/menu.png" menu_on_item_1 || x_fail "no menu after the speed screen"
  # A one-player rally at each speed; "Ready?" answered by a Space every 30 ms.
  for s in 0 1 2 3 4 5; do
    x_keys Down Down Down Down Return
    sleep 0.5
    x_keys minus minus minus minus minus
    for ((k = 0; k < s; ++k)); do x_keys plus; done
    x_keys Escape
    x_snap_until 10 "$x_work/menu.png" menu_on_item_1 || x_fail "no menu before the rally"
    x_keys Return
    sleep 0.3
    x_type A
    x_keys Return
    sleep 0.3
    x_keys n
    sleep 0.3
    (while :; do xdotool key space; sleep 0.03; done) &
    local spacer=$!
    x_session_pids+=("$spacer")
    result[$mode,rally,$s]="${result[$mode,rally,$s]:-} $(watch counter "$frames")"
    x_note "$mode, rally at gameSpeed $s: ${result[$mode,rally,$s]}" >&2
    kill "$spacer"
    wait "$spacer" 2>/dev/null || true
    # A match that ended meanwhile asks its question; Escape answers that as well.
    for k in 1 2 3; do
      x_keys Escape
      x_snap_until 5 "$x_work/menu.png" menu_on_item_1 && break
      ((k < 3)) || { cp "$x_work/menu.png" "${TMPDIR:-/tmp}/measure-pacer-last.png"
        x_fail "$mode, gameSpeed $s: no menu after the rally (${TMPDIR:-/tmp}/measure-pacer-last.png)"; }
    done
  done
  x_stop_sigterm
  x_game_wait_exit 5
}

for ((r = 0; r < rounds; ++r)); do
  measure busy
  measure spare
done

# Means over the rounds of field N (1 period, 2 period without stalls, 3 CPU) of a result.
field() { # result field [printf format]
  awk -v n="$2" -v f="${3:-%.4f}" '{ for (i = n; i <= NF; i += 3) { t += $i; c++ } } END { printf f, t / c }' <<<"$1"
}
off() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f", 100 * (b - a) / a }'; }

echo "## The sparing pacer against the busy loop"
echo
echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end;" \
  "$(date -u '+%Y-%m-%d %H:%M UTC'); $rounds round(s) of ${seconds} s a speed."
echo "calibrationCount: busy${calibration[busy]}, sparing${calibration[spare]}."
echo
echo "| screen | gameSpeed | frame period, busy (ms) | sparing (ms) | difference | process, busy (% of a core) | sparing |"
echo "|---|---|---|---|---|---|---|"
for where in speed rally; do
  # The speed screen's period is the whole watch's; the rally's leaves out its serves.
  n=1
  [[ $where == rally ]] && n=2
  for s in 0 1 2 3 4 5; do
    b=$(field "${result[busy,$where,$s]}" "$n")
    p=$(field "${result[spare,$where,$s]}" "$n")
    echo "| $where | $s | $b | $p | $(off "$b" "$p") % |" \
      "$(field "${result[busy,$where,$s]}" 3 %.1f) | $(field "${result[spare,$where,$s]}" 3 %.1f) |"
  done
done
