# Shared by the window tests and the window measurements (sourced, not run): a private Xvfb
# screen, the real game started in it, keys typed with xdotool, the window's picture read
# back as the game's own 320 x 200 screen, and bounded waits. Every process started here is
# ended by its id when the script exits.
#
# Needs BOUNCETRON_BINARY_DIR and BOUNCETRON_DATA_DIR. After x_session_start: $x_work (a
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

# Starts Xvfb on a free display with a 24-bit screen and key repeat off, and builds the
# helper programs.
x_session_start() {
  x_work=$(mktemp -d /tmp/bouncetron-x.XXXXXX)
  trap x_session_end EXIT
  x_tool_dir="$x_work/tools"
  mkdir -p "$x_tool_dir"
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  cc -O2 -o "$x_tool_dir/close_window" "$here/close_window.c" -lX11 ||
    x_fail "cannot build close_window"
  cc -O2 -o "$x_tool_dir/dominant_pitch" "$here/dominant_pitch.c" -lm ||
    x_fail "cannot build dominant_pitch"

  local display_file="$x_work/display"
  : >"$display_file"
  # Xvfb writes the number of the display it found free to the descriptor -displayfd names.
  Xvfb -displayfd 7 -screen 0 1024x768x24 -r -nolisten tcp -noreset \
    7>"$display_file" >"$x_work/xvfb.log" 2>&1 </dev/null &
  x_session_pids+=($!)
  local deadline=$((SECONDS + 15))
  while [[ ! -s "$display_file" ]] || ! grep -q '^[0-9]\+$' "$display_file"; do
    ((SECONDS < deadline)) || { cat "$x_work/xvfb.log" >&2; x_fail "Xvfb gave no display"; }
    kill -0 "${x_session_pids[-1]}" 2>/dev/null || { cat "$x_work/xvfb.log" >&2; x_fail "Xvfb died"; }
    sleep 0.1
  done
  export DISPLAY=":$(head -1 "$display_file")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# Starts the game in its data folder with its sound captured to $x_work/NAME.raw; extra
# VAR=VALUE arguments go into its environment. Sets x_game_pid.
x_game_start() {
  local name=$1
  shift
  x_game_capture="$x_work/$name.raw"
  rm -f "$x_game_capture"
  (cd "$BOUNCETRON_DATA_DIR" &&
    exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$x_game_capture" "$@" \
      "$BOUNCETRON_BINARY_DIR/bouncetron" >"$x_work/game.out" 2>"$x_work/game.err" </dev/null) &
  x_game_pid=$!
  x_session_pids+=("$x_game_pid")
  x_game_window=""
}

# Waits for the game's window to be mapped and gives it the keyboard.
x_game_window_wait() {
  local deadline=$((SECONDS + ${1:-20}))
  while :; do
    x_game_window=$(xdotool search --onlyvisible --pid "$x_game_pid" --name '^Bouncetron$' 2>/dev/null | head -1 || true)
    [[ -n "$x_game_window" ]] && break
    x_alive "$x_game_pid" || x_fail "the game ended before its window appeared"
    ((SECONDS < deadline)) || x_fail "no game window after ${1:-20} s"
    sleep 0.1
  done
  # No window manager: the keyboard goes where focus is set, and the pointer backs it up.
  xdotool windowfocus --sync "$x_game_window" 2>/dev/null || true
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$x_game_window")
  local X Y WIDTH HEIGHT
  eval "$geometry"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}

x_keys() { xdotool key --delay 30 "$@"; }
x_type() { xdotool type --delay 40 "$1"; }

# The window's picture as the game's 320 x 200 screen: the letterboxed picture cut out and
# point-sampled at the centre of each game pixel, so colours stay exact palette colours.
x_snap() {
  local out=$1 raw="$x_work/snap-raw.png"
  import -window "$x_game_window" "$raw" 2>/dev/null || x_fail "cannot take a screenshot"
  local width height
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

x_capture_bytes() { stat -c %s "$x_game_capture" 2>/dev/null || echo 0; }
