# Shared by the network-conditions test and the network measurements (sourced after
# x_session.sh, not run): games started by name, each in a network namespace or not and on
# an X screen of its own, their windows, keys and pictures, and the way to a two-player match.

declare -A pid_of window_of display_of
# Starts a game by name in a namespace ("" for none) on its X screen, with its own output,
# sound and network statistics files.
net_start() { # name, namespace, display, options...
  local name=$1 namespace=$2 display=$3 in_namespace=()
  shift 3
  display_of[$name]=$display
  [[ -n "$namespace" ]] && in_namespace=(ip netns exec "$namespace")
  (cd "$BOUNCETRON_DATA_DIR" &&
    exec "${in_namespace[@]}" env DISPLAY="$display" SDL_AUDIODRIVER=disk \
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
    x_alive "${pid_of[$1]}" || { use "$1"; x_fail "$1 ended before its window appeared"; }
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
  until grep -qs -- "$3" "$x_work/$2.err"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
  clock_of "$2"
}
paddle_top() { # snap: the left paddle's top row, or -1
  convert "$1" -crop "12x188+0+11" +repage -depth 8 txt:- |
    awk -F'[ ,:]+' '/#AAAAAA/ { y = $2 + 11; if (top == "" || y < top) top = y } END { print (top == "" ? -1 : top) }'
}

# Starts the host (its files under the name "host") and waits for its main menu: sets port,
# player_code and watcher_code from the lines it prints for the players.
net_host_start() { # namespace, display, further options...
  local namespace=$1 display=$2 joined deadline=$((SECONDS + 20))
  shift 2
  rm -f "$x_work"/host.{err,out,raw,stats}
  net_start host "$namespace" "$display" --no-pause-on-focus-loss --host 0 "$@"
  until grep -qs -- '--watch' "$x_work/host.err"; do
    ((SECONDS < deadline)) || { use host; x_fail "the host never said how to join"; }
    sleep 0.1
  done
  read -r _ _ joined player_code < <(grep -- '--join' "$x_work/host.err")
  read -r _ _ _ watcher_code < <(grep -- '--watch' "$x_work/host.err")
  port=${joined##*:}
  net_window host
  x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "the host shows no main menu"
}
# The host's menu walk to a two-player match's first serve, at the speed the plus keys give
# (from the usual speed; "" keeps it).
to_two_player_serve() { # plus keys
  keys_to host Down Down Down Down Return
  sleep 0.3
  [[ -z "$1" ]] || x_type "$1"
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
}
