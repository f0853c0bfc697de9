#!/bin/bash
# Pause and mute in the real window. On the speed screen, whose song here is one note fading
# for 2 s: Pause freezes the picture, the title says so, a key pressed meanwhile is dropped,
# and the sound is held; resumed, the note goes on at the level it had and still lasts its
# whole 2 s, so the clocks stood still too. F8 then silences the next note and gives it back.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start
rate=44100

# A data folder whose default song is the fading note.
data="$x_work/data"
mkdir "$data"
cp "$BOUNCETRON_DATA_DIR"/*.dat "$BOUNCETRON_DATA_DIR"/*.zvr "$data/"
"$BOUNCETRON_BINARY_DIR/tools/zvr/bouncetron-zvr" compile "$here/fading_note.song" -o "$data/mking.zvr" >/dev/null
X_DATA_DIR=$data

x_game_start pause
x_game_window_wait
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu"
x_keys Down Down Down Down Return
from=$(x_capture_bytes)
sleep 0.7

# --- paused: the picture stands, the title says so, Escape is dropped
x_keys Pause
paused_at=$(x_now_ms)
sleep 0.3
x_snap "$x_work/paused1.png"
has_ball "$x_work/paused1.png" 0 80 320 120 || x_fail "no speed screen when paused"
sleep 0.6
x_snap "$x_work/paused2.png"
changed=$(compare -metric AE "$x_work/paused1.png" "$x_work/paused2.png" null: 2>&1 || true)
[[ "$changed" == 0 ]] || x_fail "the picture changed while paused ($changed pixels)"
title=$(xprop -id "$x_game_window" WM_NAME)
[[ "$title" == *"(paused)"* ]] || x_fail "the title does not say paused: $title"
x_keys Escape
sleep 0.6
x_keys Pause
resumed_at=$(x_now_ms)
x_note "paused for $((resumed_at - paused_at)) ms: the picture stood still and the title said so"
sleep 0.5
x_snap "$x_work/resumed.png"
has_ball "$x_work/resumed.png" 0 80 320 120 || x_fail "the Escape pressed while paused left the speed screen"
changed=$(compare -metric AE "$x_work/paused2.png" "$x_work/resumed.png" null: 2>&1 || true)
[[ "$changed" != 0 ]] || x_fail "the picture did not move again after the pause"
title=$(xprop -id "$x_game_window" WM_NAME)
[[ "$title" != *"(paused)"* ]] || x_fail "the title still says paused: $title"

# --- muted in the middle of the next note (2 s of note, 2 s of rest, the note again)
sleep 3.6
x_keys F8
muted_at=$(x_now_ms)
sleep 0.6
x_keys F8
unmuted_at=$(x_now_ms)
sleep 1.6
to=$(x_capture_bytes)
x_keys Escape

# --- the sound, in 10 ms stretches: runs of sound and of silence
"$x_tool_dir/capture_tool" levels "$x_game_capture" "$rate" "$from" "$to" 441 >"$x_work/levels"
awk '{ loud = $2 > -75; if (NR == 1 || loud != was) { if (NR > 1) print was, start, $1 - start; start = $1 } was = loud }
     END { print was, start, $1 + 0.01 - start }' "$x_work/levels" >"$x_work/runs"
# From the note's first sound: the note before the pause, the hold, the rest of the note,
# the rest, the second note up to the mute, the mute, the rest of the second note.
mapfile -t runs < <(awk '$1 == 1 { on = 1 } on' "$x_work/runs")
((${#runs[@]} >= 7)) || x_fail "not the runs of sound expected: ${runs[*]}"
run() { echo "${runs[$1]}" | awk -v f="$2" '{ print $f }'; } # run N, field 2 start / 3 length
before=$(run 0 3) held=$(run 1 3) after=$(run 2 3)
# The second note, which no pause touched (the mute holds nothing back), measured the same
# way: the device's clock may run a little off the wall clock.
whole=$(awk -v s="$(run 4 2)" -v e="$(run 6 2)" -v l="$(run 6 3)" 'BEGIN { print e + l - s }')
x_note "note for $before s, held silent for $held s, then for $after s more; unpaused $whole s"
awk -v b="$before" -v a="$after" -v w="$whole" 'BEGIN { d = b + a - w; exit d * d < 0.04 * 0.04 ? 0 : 1 }' ||
  x_fail "the note lasted $before + $after s in all, not its $whole s: the pause was not kept off the clock"
awk -v h="$held" -v p="$((resumed_at - paused_at))" 'BEGIN { d = h - p / 1000; exit d * d < 0.15 * 0.15 ? 0 : 1 }' ||
  x_fail "the sound was held for $held s, the game for $((resumed_at - paused_at)) ms"
# The level just before the hold and just after it, away from the 2 ms edges: the chip stood
# still, so the fading note takes up where it was (it fades 14 dB a second).
levels=$(awk -v end="$(run 1 2)" -v start="$(run 2 2)" '
  $1 >= end - 0.035 && $1 < end - 0.015 { b += $2; nb++ }
  $1 >= start + 0.015 && $1 < start + 0.035 { a += $2; na++ }
  END { printf "%.2f %.2f", b / nb, a / na }' "$x_work/levels")
read -r level_before level_after <<<"$levels"
awk -v b="$level_before" -v a="$level_after" 'BEGIN { d = b - a; exit d * d < 1.5 * 1.5 ? 0 : 1 }' ||
  x_fail "the note was at $level_before dB before the pause and at $level_after dB after it"
x_note "the note went on at $level_after dB where it stood at $level_before dB"

# The mute: exact silence inside the second note for as long as it was on, and the note's
# sound on either side of it.
mute_start=$(run 5 2) mute_gap=$(run 5 3)
awk -v g="$mute_gap" -v m="$((unmuted_at - muted_at))" 'BEGIN { d = g - m / 1000; exit d * d < 0.15 * 0.15 ? 0 : 1 }' ||
  x_fail "the mute silenced $mute_gap s of sound, but was on for $((unmuted_at - muted_at)) ms"
silent=$(awk -v from="$mute_start" -v gap="$mute_gap" '
  $1 >= from + 0.02 && $1 < from + gap - 0.02 { n++; if ($2 > -200) loud++ }
  END { printf "%d %d", n, loud }' "$x_work/levels")
read -r quiet_stretches loud_stretches <<<"$silent"
((quiet_stretches > 20 && loud_stretches == 0)) ||
  x_fail "muted, $loud_stretches of $quiet_stretches stretches were not silent"
x_note "F8 silenced $mute_gap s of the second note exactly, and gave its sound back"
echo PASS
