#!/bin/bash
# The screens that wait for a key without the music, not reached by the other stop test: the
# second name of a two-player match and both controls pages. SIGTERM and the close button in
# each end the game at once with status 0; so does SIGTERM in the font-missing message box.
set -euo pipefail
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start

drawn() { x_colours "$1" 0 "$2" 320 "$3" | grep -qv '^#000000$'; } # snap, y, rows
# The prompts' columns only: the first name's field underlines reach down to y 30 further right.
prompt_drawn() { x_colours "$1" 0 "$2" 90 9 | grep -qv '^#000000$'; }
first_name() { prompt_drawn "$1" 10 && ! prompt_drawn "$1" 30; } # "Player 1 : " at y 10
second_name() { prompt_drawn "$1" 30; }                          # "Player 2 : " at y 30
one_name() { drawn "$1" 0 9 && ! drawn "$1" 90 10; }               # "What is your name : "
controls_question() { drawn "$1" 90 10 && ! drawn "$1" 0 20; }    # its one line at y 90
# The title (y 0) and a line the name screens never draw on: y 50 for one player, y 120 for two.
one_player_page() { drawn "$1" 0 20 && drawn "$1" 50 9; }
two_player_page() { drawn "$1" 0 20 && drawn "$1" 120 9; }

to_menu() { x_snap_until 20 "$x_work/at.png" menu_on_item_1 || x_fail "no main menu"; }
to_second_name() {
  to_menu
  x_keys Down Return
  x_snap_until 5 "$x_work/at.png" first_name || x_fail "no first name prompt"
  x_type Ann
  x_keys Return
  x_snap_until 5 "$x_work/at.png" second_name || x_fail "no second name prompt"
}
to_one_player_page() {
  to_menu
  x_keys Return
  x_snap_until 5 "$x_work/at.png" one_name || x_fail "no name prompt"
  x_type Ann
  x_keys Return
  x_snap_until 5 "$x_work/at.png" controls_question || x_fail "no controls question"
  x_keys y
  x_snap_until 5 "$x_work/at.png" one_player_page || x_fail "no one-player controls page"
}
to_two_player_page() {
  to_second_name
  x_type Bob
  x_keys Return
  x_snap_until 5 "$x_work/at.png" controls_question || x_fail "no controls question"
  x_keys y
  x_snap_until 5 "$x_work/at.png" two_player_page || x_fail "no two-player controls page"
}

for screen in second_name one_player_page two_player_page; do
  for stop in sigterm close; do
    x_game_start "$screen-$stop"
    x_game_window_wait
    "to_$screen"
    x_stop_and_check "$stop in $screen" "x_stop_$stop"
  done
done

fontless="$x_work/fontless"
mkdir -p "$fontless"
cp "$BOUNCETRON_DATA_DIR"/*.zvr "$fontless"/
X_DATA_DIR="$fontless" x_game_start fontless-sigterm
x_game_window_wait
grep -q "Font Data File not located, cannot run Bouncetron." "$x_work/game.out" ||
  x_fail "no font message on stdout"
x_stop_and_check "sigterm in the font message box" x_stop_sigterm
echo PASS
