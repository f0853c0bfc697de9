#!/bin/bash
# The real game in a window on a private X screen, stopped in every screen it has, by SIGTERM
# and by the window's close button: each way ends it at once with status 0. Also: no sound
# device (the game runs silent), the font missing with no terminal (its message in a box that
# a key or the close button dismisses), and the read-only data folder left unchanged.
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

not_menu() { ! menu_on_item_1 "$1" && x_colours "$1" 0 0 320 200 | grep -qv '^#000000$'; }
controls_question() { # its one line at y 90, nothing left of the name screen above it
  x_colours "$1" 0 90 320 10 | grep -qv '^#000000$' && ! x_colours "$1" 0 0 320 20 | grep -qv '^#000000$'
}
speed_box() { x_colours "$1" 0 80 320 120 | grep -qx '#00D700'; } # its green outline (0, 53, 0)

# Each screen is reached from a fresh start and confirmed from a snap before the stop.
to_menu() { x_snap_until 20 "$x_work/at.png" menu_on_item_1 || x_fail "no main menu"; }
to_names() { to_menu; x_keys Return; x_snap_until 5 "$x_work/at.png" not_menu || x_fail "no name screen"; }
to_controls() {
  to_names
  x_type Ann
  x_keys Return
  x_snap_until 5 "$x_work/at.png" controls_question || x_fail "no controls question"
}
to_serve() { to_controls; x_keys n; x_snap_until 10 "$x_work/at.png" serve_shown || x_fail "no serve"; }
to_rally() {
  # At the slowest speed a rally lasts long enough to be seen and stopped in.
  to_menu
  x_keys Down Down Down Down Return
  x_snap_until 5 "$x_work/at.png" speed_box || x_fail "no speed screen"
  x_keys plus plus plus Return
  to_serve
  for _ in 1 2 3 4 5; do
    x_keys space
    x_snap "$x_work/at.png"
    rally_shown "$x_work/at.png" && return 0
    x_snap_until 5 "$x_work/at.png" serve_shown || x_fail "neither rally nor serve"
  done
  x_fail "no rally seen"
}
to_match_end() {
  to_serve
  for _ in $(seq 1 20); do
    x_keys space
    sleep 0.3
    x_snap_until 10 "$x_work/at.png" serve_or_end || x_fail "the rally went on for ten seconds"
    match_end_shown "$x_work/at.png" && return 0
  done
  x_fail "no match end after twenty serves"
}
serve_or_end() { serve_shown "$1" || match_end_shown "$1"; }
to_setup() { # downs to the item
  to_menu
  local downs=()
  for ((i = 0; i < $1; ++i)); do downs+=(Down); done
  x_keys "${downs[@]}" Return
  x_snap_until 5 "$x_work/at.png" "$2" || x_fail "no screen for item $(($1 + 1))"
}
to_soundtrack() { to_setup 2 not_menu; }
to_difficulty() { to_setup 3 not_menu; }
to_speed() { to_setup 4 speed_box; }
to_reading() { to_setup 5 not_menu; }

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

[[ "$data_before" == "$(listing "$X_DATA_DIR")" ]] || x_fail "the data folder changed"
x_note "the data folder is unchanged"
echo PASS
