#!/bin/bash
# The real game in a window on a private X screen, stopped in every screen it has, by SIGTERM
# and by the window's close button: each way ends it at once with status 0. Also: no sound
# device (the game runs silent), Escape behind a key flood, the font missing with no terminal
# (its message in a box that a key or the close button dismisses, also with stdout a closed
# pipe), and the read-only data folder left unchanged.
set -euo pipefail
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start

# The game runs in a read-only copy of its data, checked unchanged at the end.
export X_DATA_DIR="$x_work/data"
mkdir -p "$X_DATA_DIR"
cp "$BOUNCETRON_DATA_DIR"/*.dat "$BOUNCETRON_DATA_DIR"/*.zvr "$X_DATA_DIR"/
chmod -R a-w "$X_DATA_DIR"
listing() { (cd "$1" && find . -printf '%p %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }
data_before=$(listing "$X_DATA_DIR")
trap 'chmod -R u+w "$X_DATA_DIR" 2>/dev/null; x_session_end' EXIT

for screen in menu names controls serve rally match_end soundtrack difficulty speed reading; do
  for stop in sigterm close; do
    x_game_start "$screen-$stop"
    x_game_window_wait
    "to_$screen"
    x_stop_and_check "$stop in the $screen screen" "x_stop_$stop"
  done
done

# No sound device: a driver that does not exist, and one that cannot open its output.
for audio in "SDL_AUDIODRIVER=no-such-driver" "SDL_DISKAUDIOFILE=$x_work/no-such-folder/out.raw"; do
  x_game_start silent "$audio"
  x_game_window_wait
  to_serve
  x_keys space Escape
  x_snap_until 10 "$x_work/at.png" menu_on_item_1 || x_fail "$audio: Escape did not return to the menu"
  x_keys Up Return
  x_game_wait_exit 10
  [[ "$x_exit_status" == 0 ]] || x_fail "$audio: item 7 ended with '$x_exit_status', not status 0"
  x_note "$audio: menu, serve, rally and item 7 all work without sound"
done

# A flood of 2,000 keys in a rally, then Escape: the queue keeps only its newest keys, so the
# menu is back at once (before, after 8.8 s of the game's clock, a frame for every key).
x_game_start flood
x_game_window_wait
to_rally
flooded_at=$(x_game_ms)
xdotool type --delay 0 "$(printf 'a%.0s' $(seq 2000))"
x_keys Escape
x_snap_until 20 "$x_work/at.png" menu_on_item_1 || x_fail "key flood: Escape did not return to the menu"
after_ms=$(($(x_game_ms) - flooded_at))
((after_ms < 4000)) || x_fail "key flood: the menu came back $after_ms ms of the game's clock after the flood began"
x_note "key flood: 2,000 keys then Escape, the menu back $after_ms ms after the flood began"
x_stop_and_check "sigterm after the key flood" x_stop_sigterm

# The font missing, with no terminal to show its message on: a message box, which a key or
# the close button dismisses, ending the program with status 0.
fontless="$x_work/fontless"
mkdir -p "$fontless"
cp "$BOUNCETRON_DATA_DIR"/*.zvr "$fontless"/
for stop in key close; do
  X_DATA_DIR="$fontless" x_game_start "fontless-$stop"
  x_game_window_wait
  grep -q "Font Data File not located, cannot run Bouncetron." "$x_work/game.out" ||
    x_fail "no font message on stdout"
  ((x_window_width != 640 || x_window_height != 480)) ||
    x_fail "the game window opened instead of the message box"
  if [[ $stop == key ]]; then x_keys Return; else x_stop_close; fi
  x_game_wait_exit 5
  [[ "$x_exit_status" == 0 ]] || x_fail "font missing, $stop: ended with '$x_exit_status', not status 0"
  x_note "font missing: the message box, dismissed by $stop, status 0"
done

# The same with stdout a pipe nobody reads any more: the message cannot be written there, and
# the box shows all the same.
(cd "$fontless" && exec python3 -c 'import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # as a shell would start it, not as Python does
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 1)
os.execvp(sys.argv[1], sys.argv[1:])' env SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$x_work/config" \
  "$BOUNCETRON_BINARY_DIR/bouncetron" \
  2>"$x_work/game.err" </dev/null) &
x_game_pid=$!
x_session_pids+=("$x_game_pid")
x_game_window_wait
x_keys Return
x_game_wait_exit 5
[[ "$x_exit_status" == 0 ]] || x_fail "font missing, stdout closed: ended with '$x_exit_status', not status 0"
x_note "font missing, stdout a closed pipe: the message box, dismissed by a key, status 0"

[[ "$data_before" == "$(listing "$X_DATA_DIR")" ]] || x_fail "the data folder changed"
x_note "the data folder is unchanged"
echo PASS
