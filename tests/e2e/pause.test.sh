#!/bin/bash
# Pause and mute in the real window. On the speed screen, whose song here is one note fading
# for 2 s: Pause freezes the picture, the title says so, a key pressed meanwhile is dropped,
# and the sound is held; resumed, the note goes on at the level it had and still lasts its
# whole 2 s, so the clocks stood still too. F8 then silences the next note and gives it back.
#
# The note's length is read on the game's own clock, from a recording's VGM, whose stamps
# leave the pause out; what was heard is cut into sound and silence to the frame on the
# sound device's clock, the capture. The two clocks differ by the disk driver's pace (a few
# per cent fast or slow with the cost of its callbacks), a pause leaking into the game's
# clock by the whole hold, which is what tells them apart. A busy machine delays the keys
# by any amount, so the moments they were sent are read off the device's clock too, as the
# capture's length then.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start
rate=44100
# A device buffer and the sound's lead, and a buffer more: how far a write's frame can lie
# from the capture's length at the moment it was made.
slack_frames=2048
home="$x_work/home"
mkdir -p "$home/.config"
printf '%s\n' 'XDG_MUSIC_DIR="$HOME/Tunes"' >"$home/.config/user-dirs.dirs"

# A data folder whose default song is the fading note.
data="$x_work/data"
mkdir "$data"
cp "$BOUNCETRON_DATA_DIR"/*.dat "$BOUNCETRON_DATA_DIR"/*.zvr "$data/"
"$BOUNCETRON_BINARY_DIR/tools/zvr/bouncetron-zvr" compile "$here/fading_note.song" -o "$data/mking.zvr" >/dev/null
X_DATA_DIR=$data

x_game_start pause HOME="$home" XDG_CONFIG_HOME="$home/.config"
x_game_window_wait
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu"
x_keys shift+F12 Down Down Down Down Return
from=$(x_capture_bytes)
sleep 0.7

# The device's frame, counted from $from, at this moment.
frame_now() { echo $((($(x_capture_bytes) - from) / 4)); }

# --- paused: the picture stands, the title says so, Escape is dropped
pause_sent=$(frame_now)
x_keys Pause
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
resume_sent=$(frame_now)
x_keys Pause
x_note "paused for $(((resume_sent - pause_sent) * 1000 / rate)) ms on the device's clock: the picture stood still and the title said so"
sleep 0.5
x_snap "$x_work/resumed.png"
has_ball "$x_work/resumed.png" 0 80 320 120 || x_fail "the Escape pressed while paused left the speed screen"
changed=$(compare -metric AE "$x_work/paused2.png" "$x_work/resumed.png" null: 2>&1 || true)
[[ "$changed" != 0 ]] || x_fail "the picture did not move again after the pause"
moving_seen=$(frame_now)
title=$(xprop -id "$x_game_window" WM_NAME)
[[ "$title" != *"(paused)"* ]] || x_fail "the title still says paused: $title"

# --- muted in the middle of the next note (2 s of note, 2 s of rest, the note again); the
# recording, which has the paused note whole by now, stopped first. The next note's start is
# found on the capture itself, not by a sleep from the resume: on a busy machine the snap that
# saw the game move again can come late, and a sleep from it would push the mute towards the
# note's end, where its silence runs into the rest's.
next_note_started() { # a rest of over a second since the resume, then sound
  "$x_tool_dir/capture_tool" runs "$x_game_capture" "$((from + moving_seen * 4))" \
    "$(x_capture_bytes)" 100 8 |
    awk '$1 == "silence" && $3 > 44100 { rest = 1 } rest && $1 == "sound" { found = 1 }
      END { exit !found }'
}
for _ in $(seq 100); do
  next_note_started && break
  sleep 0.1
done
next_note_started || x_fail "the next note did not begin within 10 s of the resume"
sleep 0.2
x_keys shift+F12
mute_sent=$(frame_now)
x_keys F8
sleep 0.6
unmute_sent=$(frame_now)
x_keys F8
sleep 1.6
to=$(x_capture_bytes)
x_keys Escape

# --- the sound cut into sound and silence to the frame (silence: 100 frames in a row within
# 8 of zero, 72 dB below full scale, which no tone of the song has until it has died away)
"$x_tool_dir/capture_tool" runs "$x_game_capture" "$from" "$to" 100 8 >"$x_work/runs"
# From the note's first sound: the note before the pause, the hold, the rest of the note,
# the rest, the second note up to the mute, the mute, the rest of the second note.
mapfile -t runs < <(awk '$1 == "sound" { on = 1 } on' "$x_work/runs")
((${#runs[@]} >= 7)) || x_fail "not the runs of sound expected: ${runs[*]}"
run() { echo "${runs[$1]}" | awk -v f="$2" '{ print $f }'; } # run N, field 2 first frame / 3 frames
seconds() { awk -v f="$1" -v r="$rate" 'BEGIN { printf "%.3f", f / r }'; }
before=$(run 0 3) held_from=$(run 1 2) held=$(run 1 3) after_from=$(run 2 2) after=$(run 2 3)
# The note's length on the game's clock: its voice's first key-on to the key-off after it.
vgm=$(find "$home/Tunes" -name '*.vgm')
[[ -n "$vgm" ]] || x_fail "no recording of the paused note: $(find "$home" -type f | tr '\n' ' ')"
"$x_tool_dir/capture_tool" keys "$vgm" >"$x_work/keys"
played=$(awk '$1 == 0 && $2 == "on" && on == "" { on = $3 } $1 == 0 && $2 == "off" && on != "" { print $3 - on; exit }' "$x_work/keys")
[[ -n "$played" ]] || x_fail "the recording has no key-on and key-off of the note: $(tr '\n' ' ' <"$x_work/keys")"
x_note "note for $(seconds "$before") s, held silent for $(seconds "$held") s, then for $(seconds "$after") s more; $(seconds "$played") s on the game's clock"
# The song holds the note 2 s; the sequencer reads the clock in hundredths held in a float
# (a few ms coarse late in the day), and the game thread can be late to see the moment by a
# scheduler's delay: 0.05 s under and 0.2 s over are well clear of both, and far short of
# the hold's second and a half, which stamps that took the pause in would add.
((played >= 2 * rate - rate / 20 && played <= 2 * rate + rate / 5)) ||
  x_fail "the note lasted $(seconds "$played") s on the game's clock, not the song's 2 s"
# Heard, the note is as long as the game played it, give or take the device's pace (5 %)
# and where a write falls in its buffers. A pause that leaked into the game's clock would
# have cut the heard note short by the whole hold.
heard=$((before + after))
((heard - played < played / 20 + slack_frames && played - heard < played / 20 + slack_frames)) ||
  x_fail "the note sounded $(seconds "$before") + $(seconds "$after") s, but the game played it $(seconds "$played") s: the pause was not kept off the clock"
# The hold began after Pause was pressed and before it was pressed again, and ended after
# that and before the game was seen moving.
((held_from > pause_sent - slack_frames && held_from < resume_sent)) ||
  x_fail "the sound was held from frame $held_from, the game paused between frames $pause_sent and $resume_sent"
((after_from > resume_sent - slack_frames && after_from < moving_seen + slack_frames)) ||
  x_fail "the sound came back at frame $after_from, the game resumed between frames $resume_sent and $moving_seen"
# The level just before the hold and just after it, away from the 2 ms edges: the chip stood
# still, so the fading note takes up where it was (it fades 14 dB a second).
level() { # the level of the capture over frames FIRST to LAST, counted from $from
  "$x_tool_dir/capture_tool" levels "$x_game_capture" "$rate" $((from + 4 * $1)) $((from + 4 * $2)) $(($2 - $1)) |
    awk '{ print $2 }'
}
level_before=$(level $((held_from - 1544)) $((held_from - 662)))
level_after=$(level $((after_from + 662)) $((after_from + 1544)))
awk -v b="$level_before" -v a="$level_after" 'BEGIN { d = b - a; exit d * d < 1.5 * 1.5 ? 0 : 1 }' ||
  x_fail "the note was at $level_before dB before the pause and at $level_after dB after it"
x_note "the note went on at $level_after dB where it stood at $level_before dB"

# The mute: exact silence inside the second note from after F8 was pressed until after it
# was pressed again, and the note's sound on either side of it.
mute_from=$(run 5 2) mute_gap=$(run 5 3)
((mute_from > mute_sent - slack_frames && mute_from < unmute_sent)) ||
  x_fail "the mute silenced the sound from frame $mute_from, but was pressed between frames $mute_sent and $unmute_sent"
((mute_from + mute_gap > unmute_sent - slack_frames)) ||
  x_fail "the sound came back at frame $((mute_from + mute_gap)) before F8 was pressed again at frame $unmute_sent"
inside=$(level $((mute_from + 882)) $((mute_from + mute_gap - 882)))
[[ "$inside" == -200.00 ]] || x_fail "muted, the sound was not silent but at $inside dB"
x_note "F8 silenced $(seconds "$mute_gap") s of the second note exactly, and gave its sound back"
echo PASS
