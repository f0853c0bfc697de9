#!/bin/bash
# Captures in the real window. Nothing is written until a key asks; F12 writes the game's
# screen as an indexed PNG equal to the replay's snap of the same screen, and the window's
# picture beside it, into the XDG pictures folder, announced in the title and never over an
# earlier one; Shift+F12 records the music, pause left out, as WAV and VGM in the music
# folder. A folder that cannot be written gives one line and the game goes on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start
rate=44100

home="$x_work/home"
mkdir -p "$home/.config"
printf '%s\n' 'XDG_PICTURES_DIR="$HOME/Shots"' 'XDG_MUSIC_DIR="$HOME/Tunes"' >"$home/.config/user-dirs.dirs"
# The default song is one note held 2 s, whose length in the recording shows the pause left out.
data="$x_work/data"
mkdir "$data"
cp "$BOUNCETRON_DATA_DIR"/*.dat "$BOUNCETRON_DATA_DIR"/*.zvr "$data/"
"$BOUNCETRON_BINARY_DIR/tools/zvr/bouncetron-zvr" compile "$here/fading_note.song" -o "$data/mking.zvr" >/dev/null
X_DATA_DIR=$data
files_in_home() { find "$home" -type f ! -name user-dirs.dirs | sort; }
wait_for_files() { # count, folder
  local deadline=$((SECONDS + 10))
  until (($(find "$2" -type f 2>/dev/null | wc -l) >= $1)); do
    ((SECONDS < deadline)) || x_fail "no $1 files in $2: $(files_in_home | tr '\n' ' ')"
    sleep 0.1
  done
}

x_game_start captures HOME="$home" XDG_CONFIG_HOME="$home/.config"
x_game_window_wait
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu"
[[ -z "$(files_in_home)" ]] || x_fail "files written without a key: $(files_in_home)"

# --- the screenshot, against the replay's snap of the same menu
shots="$home/Shots/Bouncetron"
x_keys F12
wait_for_files 2 "$shots"
screen_png=$(find "$shots" -name '*.png' ! -name '*-window.png')
window_png=$(find "$shots" -name '*-window.png')
[[ "$(basename "$window_png")" == "$(basename "$screen_png" .png)-window.png" ]] ||
  x_fail "the two pictures are not named as a pair: $screen_png $window_png"
[[ "$(basename "$screen_png")" =~ ^bouncetron-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] ||
  x_fail "not named by the date: $screen_png"
file "$screen_png" | grep -q '320 x 200, 8-bit colormap' || x_fail "not an indexed 320 x 200 PNG: $(file "$screen_png")"
printf '%s\n' 'wait 1' "snap $x_work/replay.png" >"$x_work/menu.script"
"$BOUNCETRON_BINARY_DIR/tools/replay/bouncetron-replay" --data "$data" "$x_work/menu.script" >/dev/null
differing=$(compare -metric AE "$screen_png" "$x_work/replay.png" null: 2>&1 || true)
[[ "$differing" == 0 ]] || x_fail "the screenshot differs from the replay's snap in $differing pixels"
read -r shown_width shown_height < <(identify -format '%w %h\n' "$window_png")
((shown_width == x_window_width && shown_height == x_window_height)) ||
  x_fail "the window's picture is ${shown_width}x$shown_height, the window ${x_window_width}x$x_window_height"
x_window_to_screen "$window_png" "$x_work/window-as-screen.png"
differing=$(compare -metric AE "$x_work/window-as-screen.png" "$x_work/replay.png" null: 2>&1 || true)
[[ "$differing" == 0 ]] || x_fail "the window's picture differs from the screen in $differing pixels"
[[ "$(x_title)" == *"screenshot ~/Shots/Bouncetron/$(basename "$screen_png")"* ]] ||
  x_fail "the screenshot was not announced: $(x_title)"
x_note "F12 wrote $(basename "$screen_png"), the replay's snap to the pixel, and the window's picture"
x_keys F12
wait_for_files 4 "$shots"
[[ "$(find "$shots" -name '*.png' | wc -l)" == 4 ]] || x_fail "a second screenshot replaced the first"

# --- a recording of the speed screen's note, paused for a while in the middle, and stopped
# while paused
x_keys shift+F12
started=$(x_game_ms)
x_keys Down Down Down Down Return
sleep 0.8
x_keys Pause
paused=$(x_game_ms)
sleep 1.2
x_keys Pause
resumed=$(x_game_ms)
sleep 2.5
x_keys Pause
paused_again=$(x_game_ms)
sleep 0.8
x_keys shift+F12
sleep 0.3
x_keys Pause
tunes="$home/Tunes/Bouncetron"
deadline=$((SECONDS + 10))
until [[ "$(x_title)" == *recorded* ]]; do
  ((SECONDS < deadline)) || x_fail "the recording's end was not announced: $(x_title)"
  sleep 0.1
done
wav=$(find "$tunes" -name '*.wav')
vgm=$(find "$tunes" -name '*.vgm')
[[ -n "$wav" && "${vgm%.vgm}" == "${wav%.wav}" ]] || x_fail "no WAV and VGM pair: $(files_in_home | tr '\n' ' ')"
sox "$wav" -t raw -e signed -b 16 -c 2 -r "$rate" "$x_work/recorded.raw"
"$x_tool_dir/capture_tool" pitch "$x_work/recorded.raw" "$rate" 0 "$(stat -c %s "$x_work/recorded.raw")" 4410 4410 \
  >"$x_work/recorded.pitch"
# The pitch of the loudest tenth of a second, which lies wholly inside the held note; the
# last sounding one may hold only the release's few milliseconds, too short to name a pitch.
note_hz=$(awk '$2 > loudest { loudest = $2; hz = $3 } END { print hz }' "$x_work/recorded.pitch")
# The note on the game's clock, from the VGM: its voice keyed on once and off 2 s later, as
# the song holds it. The sequencer reads the clock in hundredths held in a float and a busy
# machine delays the game thread's look at it: 0.05 s under and 0.2 s over are clear of
# both, and far short of the 1.2 s pause, which stamps that took the pause in would add.
"$x_tool_dir/capture_tool" keys "$vgm" >"$x_work/keys"
# The note's key-on, its key-off and the next key-on if the recording reached the note again.
read -r key_on key_off next_on < <(awk '$1 != 0 { next } $2 == "on" && off != "" { next_on = $3; exit }
  $2 == "on" && on == "" { on = $3 } $2 == "off" && on != "" && off == "" { off = $3 }
  END { print on, off, next_on == "" ? "999999999999" : next_on }' "$x_work/keys")
[[ -n "${key_off:-}" ]] || x_fail "the recording has no key-on and key-off of the note: $(tr '\n' ' ' <"$x_work/keys")"
note_samples=$((key_off - key_on))
((note_samples >= 2 * rate - rate / 20 && note_samples <= 2 * rate + rate / 5)) ||
  x_fail "the recorded note is keyed on for $note_samples samples, not the song's 2 s"
# The WAV rendered from the same writes: one sound up to any next note, from the key-on to
# the key-off and the release's few milliseconds after it, with no silence inside (silence:
# 100 frames within 8 of zero, as the pause test reads it). The rate converter's filter
# reaches up to a millisecond ahead of a note's first sample.
"$x_tool_dir/capture_tool" runs "$x_work/recorded.raw" 0 "$(stat -c %s "$x_work/recorded.raw")" 100 8 \
  >"$x_work/recorded.runs"
mapfile -t sounds < <(awk -v until="$next_on" '$1 == "sound" && $2 < until' "$x_work/recorded.runs")
read -r _ sound_from sound_frames <<<"${sounds[0]:-}"
((${#sounds[@]} == 1 && sound_from >= key_on - rate / 1000 && sound_from < key_on + rate / 100 &&
  sound_from + sound_frames >= key_off && sound_from + sound_frames < key_off + rate / 20)) ||
  x_fail "the WAV sounds in $(tr '\n' ' ' <"$x_work/recorded.runs"), the note keyed from sample $key_on to $key_off"
awk -v hz="$note_hz" 'BEGIN { exit hz > 435 && hz < 445 ? 0 : 1 }' || x_fail "the recorded note is at $note_hz Hz, not A4"
wav_seconds=$(soxi -D "$wav")
played=$(((paused - started) + (paused_again - resumed)))
# The game's clock here is its sound device's, whose pace may be a few per cent off the
# recording's: 0.15 s and 5 % of it either way, still far short of the 1.2 s pause.
awk -v w="$wav_seconds" -v p="$played" 'BEGIN { d = w - p / 1000; m = 0.15 + 0.05 * w; exit d * d < m * m ? 0 : 1 }' ||
  x_fail "the recording lasts $wav_seconds s, but the game played $played ms of it"
[[ "$(head -c 4 "$vgm")" == "Vgm " ]] || x_fail "$vgm is no VGM file"
vgm_samples=$(od -An -t u4 -j 24 -N 4 "$vgm" | tr -d ' ')
awk -v w="$wav_seconds" -v v="$vgm_samples" -v r="$rate" 'BEGIN { d = w - v / r; exit d * d < 0.01 * 0.01 ? 0 : 1 }' ||
  x_fail "the WAV lasts $wav_seconds s, the VGM $vgm_samples samples"
x_note "Shift+F12 recorded $wav_seconds s of $played ms played, the note whole for $note_samples samples at $note_hz Hz from sample $key_on, in WAV and VGM"
# Out through item 7, as a player leaves: the game ends as usual after its captures.
x_keys Escape
x_snap_until 10 "$x_work/menu-after.png" menu_on_item_1 || x_fail "no menu after the speed screen"
x_keys Up Return
x_game_wait_exit 10
[[ "$x_exit_status" == 0 ]] || x_fail "item 7 after the captures: '$x_exit_status', not status 0"

# --- a pictures folder that cannot be made: one line, and the game goes on
blocked="$x_work/blocked"
mkdir -p "$blocked"
: >"$blocked/Pictures"
x_game_start blocked HOME="$blocked" XDG_CONFIG_HOME="$blocked/.config"
x_game_window_wait
x_snap_until 20 "$x_work/menu2.png" menu_on_item_1 || x_fail "no main menu in the second run"
x_keys F12
sleep 0.5
lines=$(grep -c . "$x_work/game.err" || true)
grep -q "^bouncetron: no screenshot: cannot make the folder $blocked/Pictures" "$x_work/game.err" ||
  x_fail "no message about the folder: $(cat "$x_work/game.err")"
((lines == 1)) || x_fail "$lines lines on stderr, not one: $(cat "$x_work/game.err")"
x_keys Down
x_snap_until 5 "$x_work/after.png" menu_on_item 2 || x_fail "the game did not go on after the failed screenshot"
x_note "an unwritable folder: $(cat "$x_work/game.err")"
echo PASS
