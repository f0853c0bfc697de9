#!/bin/bash
# Network play through poor networks: a host and a guest in two network namespaces, each
# with its own X screen, over a table of links (a direct veth; 40 ms +- 10 ms each way with
# 2 % loss each way; a direct veth cut for 10 s). On each: the guest's picture becomes the
# host's, pixel for pixel, and the guest's up arrow moves the left paddle in the host's rally;
# on the cut one, both sides say the connection is lost within 3.5 s of their own clocks and
# back once it heals, and play goes on. Needs root (namespaces); skipped otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/net_namespaces.sh"
source "$here/../e2e/x_session.sh"
missing=$(netns_missing)
if [[ -n "$missing" ]]; then
  echo "skipped: $missing"
  exit 77
fi
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }

x_session_start
trap 'netns_end; x_session_end' EXIT
host_display=$DISPLAY
x_server_start
guest_display=$DISPLAY

declare -A pid_of window_of display_of
# Starts a game by name in a namespace on its X screen, with its own output and sound files.
net_start() { # name, namespace, display, options...
  local name=$1 namespace=$2 display=$3
  shift 3
  display_of[$name]=$display
  (cd "$BOUNCETRON_DATA_DIR" &&
    exec ip netns exec "$namespace" env DISPLAY="$display" SDL_AUDIODRIVER=disk \
      SDL_DISKAUDIOFILE="$x_work/$name.raw" BOUNCETRON_NET_STATS="$x_work/$name.stats" \
      "$BOUNCETRON_BINARY_DIR/bouncetron" --window-scale 1 "$@" \
      >"$x_work/$name.out" 2>"$x_work/$name.err" </dev/null) &
  pid_of[$name]=$!
  x_session_pids+=("$!")
}
# Makes the named game the one the x_session helpers look at.
use() {
  export DISPLAY=${display_of[$1]}
  x_game_pid=${pid_of[$1]}
  x_game_window=${window_of[$1]:-}
  x_game_capture="$x_work/$1.raw"
  cp "$x_work/$1.err" "$x_work/game.err" 2>/dev/null || true
}
# Waits for the named game's window (by its process: the title says more than the name).
net_window() { # name
  local id="" deadline=$((SECONDS + 20))
  use "$1"
  while [[ -z "$id" ]]; do
    for id in $(xdotool search --onlyvisible --pid "${pid_of[$1]}" 2>/dev/null); do break; done
    [[ -n "$id" ]] && break
    x_alive "${pid_of[$1]}" || x_fail "$1 ended before its window appeared"
    ((SECONDS < deadline)) || x_fail "no window for $1"
    sleep 0.1
  done
  window_of[$1]=$id
  use "$1"
}
keys_to() { # name, keys...
  local name=$1
  shift
  use "$name"
  timeout 5 xdotool windowfocus --sync "${window_of[$name]}" 2>/dev/null || true
  x_keys "$@"
}
same_picture() { [[ "$(compare -metric AE "$1" "$2" null: 2>&1)" == 0 ]]; }
same_until() { # seconds
  local deadline=$((SECONDS + $1))
  while :; do
    use host
    x_snap "$x_work/a.png"
    use guest
    x_snap "$x_work/b.png"
    same_picture "$x_work/a.png" "$x_work/b.png" && return 0
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}
# The game's clock in ms (its sound device's frames), for the named game.
clock_of() { use "$1"; x_game_ms; }
# Waits until the named game's stderr has a line; prints its clock then.
said_until() { # seconds, name, words
  local deadline=$((SECONDS + $1))
  until grep -q -- "$3" "$x_work/$2.err"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
  clock_of "$2"
}
paddle_top() { # snap: the left paddle's top row, or -1
  convert "$1" -crop "12x188+0+11" +repage -depth 8 txt:- |
    awk -F'[ ,:]+' '/#AAAAAA/ { y = $2 + 11; if (top == "" || y < top) top = y } END { print (top == "" ? -1 : top) }'
}

# The two-player match at the slowest speed, typed at the host; then the guest's up arrow,
# until the host's left paddle has gone up by 10 rows from its serving place: sets serve_top
# and top.
guest_moves_paddle() {
  keys_to host Down Down Down Down Return
  sleep 0.3
  x_type +++
  x_keys Return
  use host
  x_snap_until 10 "$x_work/menu-again.png" menu_on_item_1 || x_fail "no menu after the speed screen"
  keys_to host Down Return
  sleep 0.3
  x_keys Return
  sleep 0.2
  x_keys Return
  sleep 0.3
  x_keys n
  use host
  x_snap_until 10 "$x_work/serve.png" serve_shown || x_fail "no serve in the two-player match"
  top=-1
  serve_top=$(paddle_top "$x_work/serve.png")
  for _ in $(seq 10); do
    keys_to guest space Up
    sleep 0.3
    use host
    x_snap "$x_work/rally.png"
    if rally_shown "$x_work/rally.png"; then
      top=$(paddle_top "$x_work/rally.png")
      ((top >= 0 && top <= serve_top - 10)) && break
    fi
    sleep 0.5
  done
  ((top >= 0 && top <= serve_top - 10)) ||
    x_fail "the guest's up arrow never moved the left paddle up from row $serve_top"
}

# Cuts the link for 10 s by the host's clock; both sides must say so, and say it came back.
partition() {
  local cut_host cut_guest lost_host lost_guest
  cut_host=$(clock_of host)
  cut_guest=$(clock_of guest)
  netns_partition_start
  lost_host=$(said_until 10 host "connection to the other player lost") ||
    x_fail "the host never said the connection was lost"
  lost_guest=$(said_until 10 guest "connection lost") ||
    x_fail "the guest never said the connection was lost"
  local deadline=$((SECONDS + 30))
  while (($(clock_of host) - cut_host < 10000)); do
    ((SECONDS < deadline)) || x_fail "the host's clock stood still"
    sleep 0.1
  done
  netns_partition_end
  said_until 15 host "connection to the other player back" >/dev/null ||
    x_fail "the host never said the connection was back"
  said_until 15 guest "connection back" >/dev/null || x_fail "the guest never said the connection was back"
  ((lost_host - cut_host <= 3500 && lost_guest - cut_guest <= 3500)) ||
    x_fail "the partition was told after $((lost_host - cut_host)) ms (host), $((lost_guest - cut_guest)) ms (guest)"
  x_note "cut for 10 s: told after $((lost_host - cut_host)) ms (host), $((lost_guest - cut_guest)) ms (guest); healed"
}

# name, link, delay ms, jitter ms, loss %, cut
conditions=(
  "direct direct 0 0 0 no"
  "delayed delayed 40 10 2 no"
  "partition direct 0 0 0 yes"
)
for row in "${conditions[@]}"; do
  read -r name link delay jitter loss cut <<<"$row"
  x_note "$name: $link link, ${delay} +- ${jitter} ms, $loss % loss, cut: $cut"
  netns_start "$link" "$delay" "$jitter" || x_fail "$name: cannot make the namespaces"
  ((loss == 0)) || netns_loss "$loss" || x_fail "$name: cannot set the loss"
  rm -f "$x_work"/{host,guest}.{err,out,raw,stats}
  net_start host "$netns_host" "$host_display" --no-pause-on-focus-loss --host 0
  deadline=$((SECONDS + 20))
  until grep -q -- '--join' "$x_work/host.err"; do
    ((SECONDS < deadline)) || { use host; x_fail "$name: the host never said how to join"; }
    sleep 0.1
  done
  read -r _ _ address code < <(grep -- '--join' "$x_work/host.err")
  net_window host
  x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "$name: the host shows no main menu"
  net_start guest "$netns_guest" "$guest_display" --join "$netns_host_address:${address##*:}" "$code"
  net_window guest
  same_until 15 || x_fail "$name: the guest's picture never became the host's"
  [[ $cut == yes ]] && partition
  guest_moves_paddle
  x_note "$name: pictures alike; the guest's up arrow moved the left paddle from row $serve_top to $top"
  # the game processes are in the namespaces: netns_end ends them with the links
  netns_end
done
