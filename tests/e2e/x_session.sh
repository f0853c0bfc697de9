# Shared by the window tests and the window measurements (sourced, not run): a private Xvfb
# screen, the real game started in it, keys typed with xdotool, the window's picture read
# back as the game's own 320 x 200 screen, and bounded waits. Every process started here is
# ended by its id when the script exits.
#
# Needs BOUNCETRON_BINARY_DIR and BOUNCETRON_DATA_DIR (X_DATA_DIR, when set, is the folder
# the game runs in instead). After x_session_start: $x_work (a
# scratch folder), $DISPLAY (exported), x_tool_dir (the helper programs).

x_session_pids=()
x_work=""
x_game_pid=""
x_game_window=""

x_session_end() {
  local pid
  for pid in "${x_session_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${x_session_pids[@]}"; do
    # A process that ignores the polite request gets a second, firmer one.
    for _ in $(seq 1 20); do x_alive "$pid" || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  [[ -n "$x_work" && -z "${X_KEEP_WORK:-}" ]] && rm -rf "$x_work"
  return 0
}

x_fail() {
  echo "FAIL: $*" >&2
  if [[ -n "$x_game_pid" && -s "$x_work/game.err" ]]; then
    echo "--- the game's stderr:" >&2
    grep -v 'disk i/o audio driver\|Writing to file' "$x_work/game.err" | tail -20 >&2 || true
  fi
  exit 1
}

x_note() { echo "-- $*"; }

# Builds the helper programs and starts the X server (x_server_start).
x_session_start() {
  x_work=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-x.XXXXXX")
  trap x_session_end EXIT
  x_tool_dir="$x_work/tools"
  mkdir -p "$x_tool_dir"
  local here tool
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  cc -O2 -o "$x_tool_dir/x_tool" "$here/x_tool.c" -lXfixes -lX11 || x_fail "cannot build x_tool"
  cc -O2 -o "$x_tool_dir/capture_tool" "$here/capture_tool.c" -lm ||
    x_fail "cannot build capture_tool"
  x_server_start
}

# Starts Xvfb on a free display with a 24-bit screen (X_SCREEN, default 1024x768x24) and key
# repeat off; exports DISPLAY and sets x_server_pid. Called again after x_server_kill, it
# starts a fresh server.
x_server_start() {
  local display_file="$x_work/display"
  : >"$display_file"
  # Xvfb writes the number of the display it found free to the descriptor -displayfd names.
  Xvfb -displayfd 7 -screen 0 "${X_SCREEN:-1024x768x24}" -r -nolisten tcp -noreset \
    7>"$display_file" >"$x_work/xvfb.log" 2>&1 </dev/null &
  x_server_pid=$!
  x_session_pids+=("$x_server_pid")
  local deadline=$((SECONDS + 15))
  while [[ ! -s "$display_file" ]] || ! grep -q '^[0-9]\+$' "$display_file"; do
    ((SECONDS < deadline)) || { cat "$x_work/xvfb.log" >&2; x_fail "Xvfb gave no display"; }
    kill -0 "$x_server_pid" 2>/dev/null || { cat "$x_work/xvfb.log" >&2; x_fail "Xvfb died"; }
    sleep 0.1
  done
  export DISPLAY=":$(head -1 "$display_file")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# Kills the X server outright, as a crash would, and waits until it has gone.
x_server_kill() {
  kill -KILL "$x_server_pid" 2>/dev/null || true
  wait "$x_server_pid" 2>/dev/null || true
}

# Starts the game in its data folder with its sound captured to $x_work/NAME.raw; extra
# VAR=VALUE arguments go into its environment. Its settings file is looked for, and kept, in
# the scratch folder, never in the home of whoever runs the tests. Sets x_game_pid.
x_game_start() {
  local name=$1
  shift
  x_game_capture="$x_work/$name.raw"
  rm -f "$x_game_capture"
  (cd "${X_DATA_DIR:-$BOUNCETRON_DATA_DIR}" &&
    exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$x_game_capture" \
      XDG_CONFIG_HOME="$x_work/config" "$@" \
      "$BOUNCETRON_BINARY_DIR/bouncetron" >"$x_work/game.out" 2>"$x_work/game.err" </dev/null) &
  x_game_pid=$!
  x_session_pids+=("$x_game_pid")
  x_game_window=""
}

# The id of the mapped top-level window named "Bouncetron", if there is one, whatever its
# title tells after the name ("Bouncetron - F1: keys" at the start). By name, since the
# screen is this script's own; xwininfo, since a message box has no class for xdotool.
x_find_window() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null |
    awk '$2 == "\"Bouncetron\":" || $2 == "\"Bouncetron" { print $1 }'); do
    x_window_is_ours "$id" || continue
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return
    fi
  done
}

# The server may still show the window of the game run before this one for a moment after
# that process has gone: a window that names its process must name this game or a child.
x_window_is_ours() {
  local pid parent
  pid=$(xprop -id "$1" _NET_WM_PID 2>/dev/null | awk '/= / { print $NF }')
  [[ -z "$pid" || -z "${x_game_pid:-}" || "$pid" == "$x_game_pid" ]] && return 0
  parent=$(awk '{ print $4 }' "/proc/$pid/stat" 2>/dev/null)
  [[ "$parent" == "$x_game_pid" ]]
}

# Waits for the game's window to be mapped and gives it the keyboard; sets x_game_window,
# x_window_width and x_window_height.
x_game_window_wait() {
  local deadline=$((SECONDS + ${1:-20}))
  while :; do
    x_game_window=$(x_find_window)
    [[ -n "$x_game_window" ]] && break
    x_alive "$x_game_pid" || x_fail "the game ended before its window appeared"
    ((SECONDS < deadline)) || x_fail "no game window after ${1:-20} s"
    sleep 0.1
  done
  # No window manager: the keyboard goes where focus is set, and the pointer backs it up.
  timeout 5 xdotool windowfocus --sync "$x_game_window" 2>/dev/null || true
  local x y
  read -r x y x_window_width x_window_height < <(xwininfo -id "$x_game_window" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  xdotool mousemove $((x + x_window_width / 2)) $((y + x_window_height / 2))
}

x_keys() { xdotool key --delay 30 "$@"; }
x_type() { xdotool type --delay 40 "$1"; }

# The window's picture as the game's 320 x 200 screen: the letterboxed picture cut out and
# point-sampled at the centre of each game pixel, so colours stay exact palette colours.
x_snap() {
  local out=$1 raw="$x_work/snap-raw.ppm"
  # The picture is taken the moment the grab starts, which matters in a rally. import is the
  # way round for a window that does not lie wholly on the screen; it falls back to asking for
  # a mouse click when the window has gone, and waits for that click for ever: bound it.
  if ! "$x_tool_dir/x_tool" grab "$x_game_window" "$raw" 2>/dev/null; then
    raw="$x_work/snap-raw.png"
    timeout 10 import -window "$x_game_window" "$raw" 2>/dev/null || x_fail "cannot take a screenshot"
  fi
  x_window_to_screen "$raw" "$out"
}

# A picture of the whole window turned into the game's 320 x 200 screen, as x_snap does.
x_window_to_screen() {
  local raw=$1 out=$2 width height
  read -r width height < <(identify -format '%w %h\n' "$raw")
  local pw ph
  if ((width * 3 <= height * 4)); then
    pw=$width ph=$((width * 3 / 4))
  else
    ph=$height pw=$((height * 4 / 3))
  fi
  convert "$raw" -crop "${pw}x${ph}+$(((width - pw) / 2))+$(((height - ph) / 2))" +repage \
    -sample '320x200!' "$out"
}

# The window's title.
x_title() { xprop -id "$x_game_window" WM_NAME | sed 's/^[^"]*"//; s/"$//'; }

# Colours present in a rectangle of a snap: file, x, y, width, height.
x_colours() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -unique-colors -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | sort -u
}

# Waits until a snap satisfies a check: seconds, snap file, check command and its further
# arguments (the check is given the snap's file name first).
x_snap_until() {
  local seconds=$1 out=$2 check=$3
  shift 3
  local deadline=$((SECONDS + seconds))
  while :; do
    x_snap "$out"
    "$check" "$out" "$@" && return 0
    ((SECONDS < deadline)) || return 1
    x_alive "$x_game_pid" || x_fail "the game ended while waiting for: $*"
    sleep 0.2
  done
}

# True while the process runs (a finished child that is not yet reaped does not count).
x_alive() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n "$state" && "$state" != Z && "$state" != X ]]
}

# Waits up to the given seconds for the game to end; sets x_exit_status to its exit status,
# or to "running" when it is still there.
x_game_wait_exit() {
  local steps
  steps=$(awk -v s="$1" 'BEGIN { print int(s * 50) }')
  for ((i = 0; i < steps; ++i)); do
    x_alive "$x_game_pid" || break
    sleep 0.02
  done
  if x_alive "$x_game_pid"; then
    x_exit_status=running
    return
  fi
  x_exit_status=0
  wait "$x_game_pid" || x_exit_status=$?
}

# The two ways to ask the game to stop from outside: SIGTERM, and the window's close button.
x_stop_sigterm() { kill -TERM "$x_game_pid"; }
x_stop_close() { "$x_tool_dir/x_tool" close "$x_game_window" || x_fail "cannot send the close request"; }

x_capture_bytes() { stat -c %s "$x_game_capture" 2>/dev/null || echo 0; }

# How long the game has run by its own clock, in ms: the frames its sound device has taken
# (44.1 kHz stereo, 16 bits). A busy machine slows the game and this clock alike, where the
# wall clock would count the time the game was given no core. A game with no sound yet (the
# font's message box) has not started this clock, and is judged by x_game_wait_exit's bound.
x_game_ms() { echo $(($(x_capture_bytes) / 4 * 1000 / 44100)); }

# Stops the game with a command and requires it to end with status 0 within two seconds of
# its own clock: what is being stopped (for the messages), then the command and its arguments.
x_stop_and_check() {
  local what=$1 started elapsed
  shift
  started=$(x_game_ms)
  "$@"
  x_game_wait_exit 5
  elapsed=$(($(x_game_ms) - started))
  [[ "$x_exit_status" == 0 ]] || x_fail "$what: ended with '$x_exit_status', not status 0"
  ((elapsed < 2000)) || x_fail "$what: took $elapsed ms to end"
  x_note "$what: status 0 after $elapsed ms"
}

# What the screens look like, read from snaps of the game's 320 x 200 screen.
bright='#CBCB00' # a highlighted menu item, entry (50, 50, 0)
dim='#343400'    # the other items, (13, 13, 0)
item_row() { echo $((80 + 15 * $1)); } # item n is drawn at y 80 + 15 n, 9 rows tall
item_has() { x_colours "$1" 0 "$(item_row "$2")" 320 9 | grep -qx "$3"; }
menu_on_item() { # snap, item
  local n
  item_has "$1" "$2" "$bright" || return 1
  for n in 1 2 3 4 5 6 7; do
    if ((n != $2)) && ! item_has "$1" "$n" "$dim"; then return 1; fi
  done
}
menu_on_item_1() { menu_on_item "$1" 1; }
# Red ring colours of the ball, entries 200 to 207, and the paddles' greys.
has_ball() { x_colours "$1" "$2" "$3" "$4" "$5" | grep -q '^#[7-9A-F][0-9A-F]0000$'; }
has_paddle_grey() { x_colours "$1" "$2" "$3" "$4" "$5" | grep -qx '#AAAAAA'; }
has_white() { x_colours "$1" "$2" "$3" "$4" "$5" | grep -qx '#FFFFFF'; }
ready_shown() { has_white "$1" 136 72 48 8; } # "Ready?" at text row 10, column 18
court_shown() {
  x_colours "$1" 0 10 320 1 | grep -qx '#FF0000' && x_colours "$1" 0 199 320 1 | grep -qx '#FF0000' &&
    has_white "$1" 0 0 320 8 &&              # the scoreboard on text row 1
    has_paddle_grey "$1" 0 11 12 188 &&      # left paddle
    has_paddle_grey "$1" 308 11 12 188     # right paddle
}
# Centre of the ball's red pixels on the court, "x y" in screen pixels.
ball_centre() {
  convert "$1" -crop 320x188+0+11 +repage -depth 8 txt:- | awk -F'[ ,:]+' '
    /#[7-9A-F][0-9A-F]0000/ { x += $1; y += $2 + 11; n++ }
    END { if (n) printf "%d %d\n", x / n, y / n; else print "none" }'
}
serve_shown() { ready_shown "$1" && court_shown "$1" && has_ball "$1" 150 98 21 21; }
rally_shown() { court_shown "$1" && ! ready_shown "$1" && has_ball "$1" 0 11 320 188; }

match_end_shown() { # "Game Over!" and the question, no court
  ! x_colours "$1" 0 10 320 1 | grep -qx '#FF0000' &&
    x_colours "$1" 0 10 320 28 | grep -qv '^#000000$' &&
    x_colours "$1" 0 90 320 10 | grep -qv '^#000000$'
}

# Ways to each screen from a fresh start, each confirmed from a snap ($x_work/at.png).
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
