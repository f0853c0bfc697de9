#!/bin/bash
# Capture folders from hostile settings, in the real window: a user-dirs.dirs that is a named
# pipe, a link to /dev/zero or a huge file is not read (one line; the screenshot goes to the
# fallback folder, and the window still answers its close button); with HOME unset, empty or
# relative, the screenshot and the recording keys are refused with one line each, and nothing
# lands in the current folder, the game's data folder.
set -euo pipefail
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start

# A writable copy of the data, so that a file put there would stay there to be seen.
export X_DATA_DIR="$x_work/data"
mkdir -p "$X_DATA_DIR"
cp "$BOUNCETRON_DATA_DIR"/*.dat "$BOUNCETRON_DATA_DIR"/*.zvr "$X_DATA_DIR"/
listing() { (cd "$1" && find . | sort); }
data_before=$(listing "$X_DATA_DIR")
game_said() { grep -v 'disk i/o audio driver\|Writing to file' "$x_work/game.err" || true; }
wait_said() { # lines
  local deadline=$((SECONDS + 10))
  until (($(game_said | wc -l) >= $1)); do
    ((SECONDS < deadline)) || x_fail "$what: the game said '$(game_said)', not $1 lines"
    sleep 0.1
  done
  sleep 0.3
}
goes_on() { # the menu still answers, and so does the close button
  x_keys Down
  x_snap_until 5 "$x_work/at.png" menu_on_item 2 || x_fail "$what: the game did not go on"
  x_stop_close
  x_game_wait_exit 5
  [[ "$x_exit_status" == 0 ]] || x_fail "$what: the close button gave '$x_exit_status', not status 0"
}

home="$x_work/home"
# what, how user-dirs.dirs is made (in the config folder), what is said of it
odd_files=(
  "a-named-pipe%mkfifo user-dirs.dirs%is a named pipe, not read"
  "a-link-to-/dev/zero%ln -s /dev/zero user-dirs.dirs%is a device, not read"
  "a-huge-file%head -c 8000000 /dev/zero | tr '\\0' '#' >user-dirs.dirs%is larger than 64 KiB, not read"
)
for row in "${odd_files[@]}"; do
  IFS='%' read -r what make said <<<"$row"
  rm -rf "$home"
  mkdir -p "$home/.config"
  (cd "$home/.config" && eval "$make")
  x_game_start "user-dirs" HOME="$home" XDG_CONFIG_HOME="$home/.config"
  x_game_window_wait
  to_menu
  x_keys F12
  wait_said 1
  [[ "$(game_said)" == "bouncetron: $home/.config/user-dirs.dirs $said" ]] ||
    x_fail "$what: the game said '$(game_said)'"
  (($(find "$home/Pictures/Bouncetron" -name '*.png' | wc -l) == 2)) ||
    x_fail "$what: no screenshot in the fallback folder"
  goes_on
  x_note "user-dirs.dirs $what: '$(game_said)', the screenshot in ~/Pictures/Bouncetron"
done

# what, the environment's HOME (as arguments before the program), what is said
homes=(
  "unset|env -u HOME|HOME is not set"
  "empty|HOME=|HOME is empty"
  "relative|HOME=home|HOME is home, not an absolute path"
)
for row in "${homes[@]}"; do
  IFS='|' read -r what setting said <<<"$row"
  read -ra setting <<<"$setting"
  x_game_start "home-$what" "${setting[@]}"
  x_game_window_wait
  to_menu
  x_keys F12
  wait_said 1
  x_keys shift+F12
  wait_said 2
  [[ "$(game_said)" == "bouncetron: no screenshot: $said, so there is no folder for captures
bouncetron: no recording: $said, so there is no folder for captures" ]] ||
    x_fail "HOME $what: the game said '$(game_said)'"
  goes_on
  [[ "$data_before" == "$(listing "$X_DATA_DIR")" ]] ||
    x_fail "HOME $what: the data folder changed: $(diff <(echo "$data_before") <(listing "$X_DATA_DIR"))"
  x_note "HOME $what: '$(game_said | tr '\n' ' ')', the data folder unchanged"
done
echo PASS
