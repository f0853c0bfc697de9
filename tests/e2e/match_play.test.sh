#!/bin/bash
# Match recordings in the real window: --record-match writes the match into a new file and
# never over one that is there; Ctrl+F12 records into the videos folder; --play-match shows
# the recorded picture with its sound and ends by itself with status 0; a file cut short plays
# up to the cut and ends with status 1 and one line; a file that is no recording gets no
# window, one line and status 1.
set -euo pipefail
source "$(dirname "$0")/x_session.sh"
x_session_start
rate=44100
export HOME="$x_work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_VIDEOS_DIR

# As x_game_start, with the game's options after the name.
game_start() {
  local name=$1
  shift
  x_game_capture="$x_work/$name.raw"
  (cd "$BOUNCETRON_DATA_DIR" &&
    exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$x_game_capture" \
      "$BOUNCETRON_BINARY_DIR/bouncetron" --window-scale 1 "$@" \
      >"$x_work/game.out" 2>"$x_work/game.err" </dev/null) &
  x_game_pid=$!
  x_session_pids+=("$x_game_pid")
  x_game_window=""
}
# By the game's process, since a playback's title says more than the game's name.
x_find_window() { xdotool search --onlyvisible --pid "$x_game_pid" 2>/dev/null | head -1 || true; }
stderr_lines() { grep -v 'disk i/o audio driver\|Writing to file' "$x_work/game.err" || true; }

# --- a recording of the menu and a match's serve with its song, ended by closing the window
match="$x_work/serve.match"
game_start record --record-match "$match"
x_game_window_wait
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu"
sleep 0.5
x_keys Return
sleep 0.3
x_type Ann
x_keys Return
sleep 0.3
x_keys n
x_snap_until 10 "$x_work/serve.png" serve_shown || x_fail "no serve"
sleep 2
x_stop_and_check "closing the recording game" x_stop_close
[[ -s "$match" ]] || x_fail "no match recording was written"
bytes=$(stat -c %s "$match")
x_note "recorded the menu and the serve in $bytes bytes"

# --- never over an earlier file: the game says so and plays on, the file untouched
before=$(md5sum <"$match")
game_start again --record-match "$match"
x_game_window_wait
x_snap_until 20 "$x_work/menu-again.png" menu_on_item_1 || x_fail "no main menu with a recording refused"
sleep 0.5
x_stop_and_check "closing the refused recording's game" x_stop_close
[[ "$(md5sum <"$match")" == "$before" ]] || x_fail "a second --record-match wrote over the first file"
stderr_lines | grep -q "no match recording" || x_fail "the refused recording was not told: $(stderr_lines)"
x_note "a second recording into the same file: $(stderr_lines | head -1)"

# --- played back: the menu, then the serve, with the song, then its end
game_start play --play-match "$match"
x_game_window_wait
x_snap_until 10 "$x_work/play1.png" menu_on_item_1 || x_fail "the playback did not show the recorded menu"
x_snap_until 10 "$x_work/play2.png" serve_shown || x_fail "the playback did not show the serve"
x_game_wait_exit 15
[[ "$x_exit_status" == 0 ]] || x_fail "the playback ended with '$x_exit_status', not status 0"
"$x_tool_dir/capture_tool" pitch "$x_game_capture" "$rate" 0 "$(x_capture_bytes)" 4096 1024 >"$x_work/play.pitch"
loud=$(awk '$2 > 0.003 { n++ } END { print n + 0 }' "$x_work/play.pitch")
((loud >= 10)) || x_fail "the playback was silent ($loud loud stretches)"
x_note "the playback showed the menu and the serve, with its song ($loud loud stretches), and ended with status 0"

# --- a file cut short plays up to the cut, then says so
head -c $((bytes * 2 / 3)) "$match" >"$x_work/cut.match"
game_start cut --play-match "$x_work/cut.match"
x_game_window_wait
x_game_wait_exit 15
[[ "$x_exit_status" == 1 ]] || x_fail "a cut recording ended with '$x_exit_status', not status 1"
[[ $(stderr_lines | wc -l) == 1 ]] || x_fail "a cut recording was not told in one line: $(stderr_lines)"
x_note "a recording cut short: $(stderr_lines)"

# --- no recording at all: no window, one line, status 1
head -c 4096 /dev/urandom >"$x_work/noise.match"
for file in "$x_work/noise.match" "$x_work/missing.match" "$BOUNCETRON_DATA_DIR"; do
  game_start bad --play-match "$file"
  x_game_wait_exit 10
  [[ "$x_exit_status" == 1 ]] || x_fail "--play-match $file ended with '$x_exit_status', not status 1"
  [[ $(stderr_lines | wc -l) == 1 ]] || x_fail "--play-match $file was not told in one line: $(stderr_lines)"
  [[ -z "$(xdotool search --pid "$x_game_pid" 2>/dev/null)" ]] || x_fail "--play-match $file opened a window"
  x_note "$(basename "$file"): $(stderr_lines)"
done

# --- Ctrl+F12 records into the videos folder, announced in the title
game_start key
x_game_window_wait
x_snap_until 20 "$x_work/menu-key.png" menu_on_item_1 || x_fail "no main menu"
x_keys ctrl+F12
deadline=$((SECONDS + 5))
until [[ "$(x_title)" == *"recording the match to ~/Videos/Bouncetron/bouncetron-"*.match* ]]; do
  ((SECONDS < deadline)) || x_fail "Ctrl+F12 was not announced: $(x_title)"
  sleep 0.1
done
sleep 1
x_keys ctrl+F12
deadline=$((SECONDS + 5))
until [[ "$(x_title)" == *"recorded "*" s of the match in ~/Videos/Bouncetron/"* ]]; do
  ((SECONDS < deadline)) || x_fail "the end of the Ctrl+F12 recording was not announced: $(x_title)"
  sleep 0.1
done
x_stop_and_check "closing the game" x_stop_close
made=$(find "$HOME/Videos/Bouncetron" -name 'bouncetron-*.match' -size +0)
[[ $(echo "$made" | grep -c .) == 1 ]] || x_fail "Ctrl+F12 did not leave one recording: $made"
x_note "Ctrl+F12 recorded $(basename "$made")"
echo PASS
