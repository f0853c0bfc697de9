#!/bin/bash
# Losing the display in the main menu, in a rally, in a key wait (the serve's "Ready?") and
# while the message box of a missing font shows (SDL draws it from a child process):
# the X server killed, the game's own connection to it killed (as xkill does), and its window
# destroyed by another client. Each ends the game within a second with status 1 and one line
# on stderr; never a signal, an abort or a hang.
set -euo pipefail
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start

# The message box: the game started where there is no font; the box is the window.
fontless=$x_work/fontless
mkdir -p "$fontless"
to_box() { :; }

lose_server() { x_server_kill; }
lose_connection() { xkill -id "$x_game_window" >/dev/null; }
lose_window() { "$x_tool_dir/x_tool" destroy "$x_game_window"; }

line='bouncetron: lost the connection to the display'
failures=()
for where in menu serve rally box; do
  for how in server connection window; do
    what="$how lost in the $where"
    if [[ $where == box ]]; then X_DATA_DIR=$fontless x_game_start "$where-$how"; else x_game_start "$where-$how"; fi
    x_game_window_wait
    "to_$where"
    started=$(x_game_ms)
    "lose_$how"
    x_game_wait_exit 5
    elapsed=$(($(x_game_ms) - started))
    said=$(grep -v 'disk i/o audio driver\|Writing to file' "$x_work/game.err" || true)
    if [[ "$x_exit_status" != 1 ]]; then
      failures+=("$what: ended with '$x_exit_status', not status 1; stderr: $said")
    elif ((elapsed >= 1000)); then
      failures+=("$what: took $elapsed ms to end")
    elif [[ $(wc -l <<<"$said") != 1 || "$said" != "$line"* ]]; then
      failures+=("$what: stderr is not the one line: $said")
    else
      x_note "$what: status 1 after $elapsed ms: $said"
    fi
    [[ "$x_exit_status" != running ]] || kill -KILL "$x_game_pid"
    [[ $how != server ]] || x_server_start
  done
done
((${#failures[@]} == 0)) || x_fail "$(printf '\n  %s' "${failures[@]}")"
echo PASS
