#!/bin/bash
# The window's memory stays bounded at any size: a storm of resizes up to 16000 x 12000 and
# back, and full screen on a 3840 x 2160 screen, never take the game past 200 MB resident,
# and what a large window took is given back once it shrinks. On a 320 x 200 screen the
# window fits inside it.
set -euo pipefail
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start
bound_mb=200
# Within this of what the game held before the storm, once back at the same size.
returned_within_mb=20

resident_mb() { awk '/^VmRSS:/ { printf "%d", $2 / 1024 }' "/proc/$x_game_pid/status"; }
peak_mb() { awk '/^VmHWM:/ { printf "%d", $2 / 1024 }' "/proc/$x_game_pid/status"; }
# Moves the menu's highlight, so that the picture is drawn again at the window's size.
redraw() { x_keys Down; sleep 0.3; }

x_server_kill
X_SCREEN=3840x2160x24 x_server_start
x_game_start storm
x_game_window_wait
to_menu
xdotool windowsize "$x_game_window" 640 480
sleep 0.5
redraw
before=$(resident_mb)
for _ in 1 2 3; do
  for size in 16000x12000 640x480 7680x4320 3840x2160 12000x300 300x9000 1920x1080; do
    xdotool windowsize "$x_game_window" "${size%x*}" "${size#*x}"
    redraw
  done
  x_keys alt+Return
  redraw
  x_keys alt+Return
  redraw
done
xdotool windowsize "$x_game_window" 640 480
sleep 0.5
redraw
x_alive "$x_game_pid" || x_fail "the game ended in the resize storm"
peak=$(peak_mb)
after=$(resident_mb)
x_note "resident: $before MB at 640 x 480, at most $peak MB in the storm, $after MB after it"
((peak < bound_mb)) || x_fail "the storm took the game to $peak MB resident, over $bound_mb MB"
((after <= before + returned_within_mb)) ||
  x_fail "back at 640 x 480 the game holds $after MB, not what it held before ($before MB)"
menu_on_any_item() { for n in 1 2 3 4 5 6 7; do menu_on_item "$1" "$n" && return 0; done; return 1; }
x_snap_until 5 "$x_work/after.png" menu_on_any_item || x_fail "the menu is not drawn right after the storm"

x_server_kill
X_SCREEN=320x200x24 x_server_start
# A settings folder of its own: the storm's last size is kept in the first one.
x_game_start small XDG_CONFIG_HOME="$x_work/small-config"
x_game_window_wait
read -r x y < <(xwininfo -id "$x_game_window" | awk '
  /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF } END { print x, y }')
((x >= 0 && y >= 0 && x + x_window_width <= 320 && y + x_window_height <= 200)) ||
  x_fail "the window, $x_window_width x $x_window_height at $x, $y, does not fit a 320 x 200 screen"
x_note "on a 320 x 200 screen the window is $x_window_width x $x_window_height at $x, $y"
echo PASS
