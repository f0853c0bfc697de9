#!/bin/bash
# Game controllers in the real window, two of SDL's virtual controllers plugged into the
# unchanged game by a preloaded library: the first one's Start chooses in the menu, its A
# answers "Ready?" and its pad moves the left paddle against the computer; Back leaves the
# match. In a two-player match the second one's pad moves the left paddle (W) and the
# first one's the right (the arrows).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start
cc -O2 -shared -fPIC -o "$x_tool_dir/virtual_pads.so" "$here/virtual_pads.c" $(pkg-config --cflags --libs sdl2) -ldl -lpthread ||
  x_fail "cannot build virtual_pads.so"
pads="$x_work/pads"
: >"$pads"
# A press is held for 0.15 s: SDL sees a virtual button only as it stands when its main
# thread next looks at the controllers, and on a busy machine that can be tens of
# milliseconds away, so a shorter press may come and go unseen.
pad() { echo "$1 b $2 1" >>"$pads"; sleep 0.15; echo "$1 b $2 0" >>"$pads"; sleep 0.05; } # pad, button
# Presses on both pads at once ("PAD BUTTON" words): a rally's point can come within half a
# second (the pacer's loop is counted in one tick at the start, so a busy machine makes a
# quick game), and one press after another would leave the snap too late to see it.
pads_together() {
  local press
  for press in "$@"; do echo "${press% *} b ${press#* } 1"; done >>"$pads"
  sleep 0.15
  for press in "$@"; do echo "${press% *} b ${press#* } 0"; done >>"$pads"
  sleep 0.05
}
pad_a=0 pad_back=4 pad_start=6 pad_up=11 pad_down=12
moved_rows=10 # how far a paddle must have gone from where the serve put it

# The rows a paddle's grey covers in its columns of a snap: "top bottom".
paddle_rows() { # snap, first column
  convert "$1" -crop "12x188+$2+11" +repage -depth 8 txt:- | awk -F'[ ,:]+' '
    /#AAAAAA/ { y = $2 + 11; if (top == "" || y < top) top = y; if (y > bottom) bottom = y }
    END { print (top == "" ? -1 : top), (bottom == "" ? -1 : bottom) }'
}
# Tries serves until one is caught in its rally: answers "Ready?", works the pads, and snaps
# the rally at once (a point is a serve away, which puts the paddles back in the middle). A
# busy machine makes a quick game, whose points can all come before the snap: so twenty
# serves, not a few. Sets rows_left, rows_right.
rally_with() { # what, then the pad presses as "PAD BUTTON" words
  local what=$1
  shift
  for _ in $(seq 20); do
    pad 0 "$pad_a"
    pads_together "$@"
    sleep 0.1
    x_snap "$x_work/rally.png"
    if rally_shown "$x_work/rally.png"; then
      rows_left=$(paddle_rows "$x_work/rally.png" 0)
      rows_right=$(paddle_rows "$x_work/rally.png" 308)
      return 0
    fi
    sleep 0.3
  done
  x_fail "$what: no rally to be seen"
}

# A rally at the slowest speed gives a snap time to catch it before the next point.
slowest_speed() {
  x_keys Down Down Down Down Return
  sleep 0.3
  x_type +++
  x_keys Return
  x_snap_until 10 "$x_work/menu-again.png" menu_on_item_1 || x_fail "no menu after the speed screen"
}

x_game_start controllers LD_PRELOAD="$x_tool_dir/virtual_pads.so" VIRTUAL_PADS_FILE="$pads" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
x_game_window_wait
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu"

# --- one player: the first controller chooses, serves and moves the left paddle up
slowest_speed
pad 0 "$pad_start"
sleep 0.3
x_type P
x_keys Return
sleep 0.3
x_keys n
x_snap_until 10 "$x_work/serve.png" serve_shown || x_fail "Start did not choose item 1 (no serve)"
rally_with "one player" "0 $pad_up"
read -r serve_top _ < <(paddle_rows "$x_work/serve.png" 0)
read -r top _ <<<"$rows_left"
((top >= 0 && top <= serve_top - moved_rows)) ||
  x_fail "the first controller's pad up left the left paddle at rows $rows_left (served at $serve_top)"
x_note "one player: the first controller's pad moved the left paddle up to rows $rows_left"
# Back at "Ready?" only answers it; in the rally it leaves. So the next Back must follow
# before the rally's point comes; one more at the menu does nothing there.
for _ in 1 2 3 4 5 6; do
  pad 0 "$pad_back"
  x_snap "$x_work/back.png"
  menu_on_item_1 "$x_work/back.png" && break
done
x_snap_until 3 "$x_work/back.png" menu_on_item_1 || x_fail "Back did not leave the match for the menu"
x_note "Back left the match"

# --- two players: the second controller is the left paddle, the first the right
slowest_speed
x_keys Down Return
sleep 0.3
x_keys Return
sleep 0.2
x_keys Return
sleep 0.3
x_keys n
x_snap_until 10 "$x_work/serve2.png" serve_shown || x_fail "no serve in the two-player match"
rally_with "two players" "1 $pad_up" "0 $pad_down"
read -r serve_top _ < <(paddle_rows "$x_work/serve2.png" 0)
read -r _ serve_bottom < <(paddle_rows "$x_work/serve2.png" 308)
read -r top _ <<<"$rows_left"
read -r _ bottom <<<"$rows_right"
((top >= 0 && top <= serve_top - moved_rows)) ||
  x_fail "the second controller's pad up left the left paddle at rows $rows_left (served at $serve_top)"
((bottom >= serve_bottom + moved_rows)) ||
  x_fail "the first controller's pad down left the right paddle at rows $rows_right (served at $serve_bottom)"
x_note "two players: the second controller moved the left paddle to rows $rows_left, the first the right to rows $rows_right"
echo PASS
