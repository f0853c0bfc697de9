#!/bin/bash
# The window's own picture on a bare X server (Xvfb, 1024 x 768, no window manager): a window
# asked larger than the screen lands on it; full screen, from the start and by F11, fills the
# screen with the whole picture and F11 gives the window back; the F1 help goes over the
# picture and off it again without touching the game's screen, and the Escape that hides it
# never reaches the game; F2 lays its figures over the picture and takes them off; each
# filter draws a picture of its own, through the framebuffer and through GL.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start
home="$x_work/home"
mkdir -p "$home/.config"
printf '%s\n' 'XDG_PICTURES_DIR="$HOME/Shots"' >"$home/.config/user-dirs.dirs"
shots="$home/Shots/Bouncetron"
read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

same() { [[ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" == 0 ]]; }
differs() { ! same "$@"; }
grab() { "$x_tool_dir/x_tool" grab "$x_game_window" "$1" || x_fail "cannot grab the window"; }
# x y width height of the game's window on the screen.
geometry() {
  xwininfo -id "$x_game_window" | awk '/Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { print x, y, w, h }'
}
stop_game() {
  x_stop_sigterm
  x_game_wait_exit 10
  [[ "$x_exit_status" == 0 ]] || x_fail "the game ended with $x_exit_status"
}
# Waits for the window to take the given geometry.
geometry_until() {
  local deadline=$((SECONDS + 10))
  until [[ "$(geometry)" == "$1" ]]; do
    ((SECONDS < deadline)) || x_fail "the window is at $(geometry), not $1"
    sleep 0.1
  done
}

# The title tells where the keys are as the run starts, and no longer once that has run out.
title_until() { # what the title must (or, with !, must not) hold
  local deadline=$((SECONDS + 10))
  until if [[ $1 == ! ]]; then [[ "$(x_title)" != *"$2"* ]]; else [[ "$(x_title)" == *"$1"* ]]; fi; do
    ((SECONDS < deadline)) || x_fail "the title is '$(x_title)' after 10 s, waiting for: $*"
    sleep 0.1
  done
}
# Shift+F11 round the filters on a still screen: each draws a picture of its own, and crisp
# comes back as it was.
check_filters() {
  local filter previous="$x_work/crisp.ppm"
  grab "$previous"
  for filter in smooth scanlines crisp; do
    x_keys shift+F11
    title_until "filter $filter"
    sleep 0.2
    grab "$x_work/$filter.ppm"
    differs "$x_work/$filter.ppm" "$previous" || x_fail "the $filter filter draws the same picture as the one before"
    previous="$x_work/$filter.ppm"
  done
  same "$x_work/crisp.ppm" "$previous" || x_fail "crisp again is not the crisp picture"
}

# --- a window asked larger than the screen lands on it
for asked in BOUNCETRON_WINDOW_SCALE=16 BOUNCETRON_WINDOW_SCALE=4 BOUNCETRON_WINDOW_SIZE=1200x700; do
  x_game_start oversized HOME="$home" XDG_CONFIG_HOME="$home/.config" "$asked"
  x_game_window_wait
  read -r x y width height < <(geometry)
  ((x >= 0 && y >= 0 && x + width <= screen_width && y + height <= screen_height)) ||
    x_fail "$asked: the window lies at ($x, $y), ${width}x$height, off the ${screen_width}x$screen_height screen"
  x_note "$asked: the window at ($x, $y), ${width}x$height"
  stop_game
done

# --- full screen from the start shows the whole picture
x_game_start fullscreen HOME="$home" XDG_CONFIG_HOME="$home/.config" BOUNCETRON_FULLSCREEN=1
x_game_window_wait
geometry_until "0 0 $screen_width $screen_height"
x_snap_until 20 "$x_work/full-menu.png" menu_on_item_1 || x_fail "no whole menu in full screen"
stop_game

x_game_start picture HOME="$home" XDG_CONFIG_HOME="$home/.config" BOUNCETRON_WINDOW_SIZE=640x480
# The title tells where the keys are as the run starts (for three seconds, which giving the
# window the focus may take up: looked at as soon as it shows), and no longer once that ran out.
deadline=$((SECONDS + 20))
until x_game_window=$(x_find_window) && [[ -n "$x_game_window" ]]; do
  ((SECONDS < deadline)) || x_fail "no game window"
  sleep 0.05
done
title_until "F1: keys"
x_game_window_wait
title_until ! "F1: keys"
windowed=$(geometry)
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu"

# --- F11 and back
x_keys F11
geometry_until "0 0 $screen_width $screen_height"
x_snap_until 5 "$x_work/full.png" same "$x_work/menu.png" || x_fail "full screen does not show the whole menu"
x_keys F11
geometry_until "$windowed"
x_snap_until 5 "$x_work/back.png" same "$x_work/menu.png" || x_fail "the window after full screen is not the menu"
x_note "F11 filled the ${screen_width}x$screen_height screen with the whole picture, and gave the window back"

# --- the figures go over the still menu and off it again
x_keys F2
x_snap_until 5 "$x_work/figures.png" differs "$x_work/menu.png" || x_fail "F2 showed no figures"
x_keys F2
x_snap_until 5 "$x_work/figures.png" same "$x_work/menu.png" || x_fail "F2 again left the figures on"
x_note "F2 showed its figures over the picture and took them off"

# --- the filters, each its own picture of the same screen
check_filters
x_note "smooth and scanlines each drew a picture of their own, and crisp came back as it was"

# --- the help over the name screen, whose Escape would end it
x_keys Return
x_snap_until 5 "$x_work/names.png" not_menu || x_fail "no name screen"
x_keys F1
x_snap_until 5 "$x_work/help.png" differs "$x_work/names.png" ||
  x_fail "F1 showed nothing over the picture"
[[ "$(x_title)" == *"(paused)"* ]] || x_fail "the game is not paused under the help: $(x_title)"
x_keys F12
deadline=$((SECONDS + 10))
until (($(find "$shots" -name '*.png' 2>/dev/null | wc -l) >= 2)); do
  ((SECONDS < deadline)) || x_fail "no screenshot under the help"
  sleep 0.1
done
screen_png=$(find "$shots" -name '*.png' ! -name '*-window.png')
same "$screen_png" "$x_work/names.png" || x_fail "the game's screen changed under the help"
x_keys Escape
x_snap_until 5 "$x_work/after.png" same "$x_work/names.png" || x_fail "Escape did not hide the help"
sleep 0.5
x_snap "$x_work/after.png"
same "$x_work/after.png" "$x_work/names.png" || x_fail "the Escape that hid the help reached the game"
[[ "$(x_title)" != *"(paused)"* ]] || x_fail "the game stays paused after the help: $(x_title)"
x_note "F1 laid the keys over the picture, the game's screen unchanged under them; Escape took them off and the game never saw it"
stop_game

# --- the filters through a GL renderer too
x_game_start gl HOME="$home" XDG_CONFIG_HOME="$home/.config" BOUNCETRON_WINDOW_SIZE=640x480 SDL_RENDER_DRIVER=opengl
x_game_window_wait
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu through GL"
check_filters
x_note "through GL too"
stop_game
