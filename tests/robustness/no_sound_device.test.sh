#!/bin/bash
# With no sound device the game says in one line that it runs silent, and nothing of what
# the sound library and its drivers have to say about it reaches the terminal; then it
# plays as usual and leaves by item 7 with status 0.
set -euo pipefail
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start

# name | environment: the ALSA driver with a card no machine has, and a driver SDL lacks
cases=(
  "ALSA without the card|SDL_AUDIODRIVER=alsa AUDIODEV=hw:77"
  "no such driver|SDL_AUDIODRIVER=no-such-driver"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  read -r -a changes <<<"${entry#*|}"
  # Not x_game_start, which sets up a sound device of its own.
  (cd "$BOUNCETRON_DATA_DIR" && exec env "${changes[@]}" "$BOUNCETRON_BINARY_DIR/bouncetron" \
    >"$x_work/game.out" 2>"$x_work/game.err" </dev/null) &
  x_game_pid=$!
  x_session_pids+=("$x_game_pid")
  x_game_window_wait
  x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "$name: no main menu"
  x_keys Up Return
  x_game_wait_exit 10
  [[ "$x_exit_status" == 0 ]] || x_fail "$name: ended with '$x_exit_status', not status 0"
  said=$(cat "$x_work/game.err")
  [[ "$said" == "bouncetron: no sound device, so the game runs silent" ]] ||
    x_fail "$name: stderr was not the one line: $said"
  x_note "$name: $said"
done
echo PASS
