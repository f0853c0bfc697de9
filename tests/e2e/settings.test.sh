#!/bin/bash
# The settings file in the real window: a key moved in [keys] moves the menu's highlight and
# the key it replaced no longer does; the volume turned with F10 is in the file after the
# run, the player's other lines as written, and the next run starts from it; a file with a
# bad line gives one line and keeps its bytes; a config folder that cannot be written gives
# one line, and the game goes on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start

home="$x_work/home"
config="$home/.config"
conf="$config/bouncetron/bouncetron.conf"
mkdir -p "$config/bouncetron"
run_game() { # name, further VAR=VALUE
  local name=$1
  shift
  x_game_start "$name" HOME="$home" XDG_CONFIG_HOME="$config" "$@"
  x_game_window_wait
  x_snap_until 20 "$x_work/$name-menu.png" menu_on_item_1 || x_fail "$name: no main menu"
}
title_says() { # text, seconds
  local deadline=$((SECONDS + $2))
  until [[ "$(x_title)" == *"$1"* ]]; do
    ((SECONDS < deadline)) || x_fail "the title never said '$1' (it says '$(x_title)')"
    sleep 0.1
  done
}
lines_saying() { grep -c "$1" "$x_work/game.err" || true; }

# --- a moved key, and the volume kept
printf '%s\n' '# my own settings' 'volume = 70 ; quiet' '' '[keys]' 'down = J' >"$conf"
run_game moved
x_keys Down
sleep 0.5
x_snap "$x_work/after-down.png"
menu_on_item_1 "$x_work/after-down.png" || x_fail "Down still moved the highlight after down = J"
x_keys j
x_snap_until 5 "$x_work/after-j.png" menu_on_item 2 || x_fail "J did not move the highlight down"
x_note "J moves the highlight down, the down arrow no longer does"
x_keys F10
title_says "volume 80 %" 5
x_keys shift+F11
title_says "filter smooth" 5
x_stop_and_check "closing the window" x_stop_close
# A setting the file did not have goes after its last line of settings, before [keys].
expected=$(printf '%s\n' '# my own settings' 'volume = 80' 'filter = smooth' '' '[keys]' 'down = J')
[[ "$(cat "$conf")" == "$expected" ]] || x_fail "the file after the run: $(cat "$conf")"
[[ ! -s "$x_work/game.err" ]] || grep -v 'disk i/o\|Writing to file' "$x_work/game.err" | { ! grep -q .; } ||
  x_fail "a good file gave messages: $(cat "$x_work/game.err")"
x_note "the volume turned with F10 and the filter chosen with Shift+F11 are in the file, the player's lines kept"

run_game again
x_keys F10
title_says "volume 90 %" 5
x_note "the next run starts from the kept volume"
# Written while the game runs, once the key has been let be, not only at the end.
deadline=$((SECONDS + 5))
until grep -qx 'volume = 90' "$conf"; do
  ((SECONDS < deadline)) || x_fail "the volume was not written while the game ran"
  sleep 0.1
done
x_stop_and_check "closing the window" x_stop_close
x_note "a change is written while the game runs"

# --- a broken file: one line, and its bytes as they were
printf '%s\n' 'volume = loud' 'mute = no' 'nonsense' >"$conf"
cp "$conf" "$x_work/broken.conf"
run_game broken
[[ $(lines_saying "bouncetron.conf:1: volume takes") == 1 ]] || x_fail "no line for the bad volume"
[[ $(lines_saying "bouncetron.conf:3: not a 'name = value' line") == 1 ]] ||
  x_fail "no line for the line that does not parse"
x_keys F9
title_says "volume 90 %" 5
x_stop_and_check "closing the window" x_stop_close
cmp -s "$conf" "$x_work/broken.conf" || x_fail "the broken file was written over: $(cat "$conf")"
[[ $(lines_saying "changes are not kept") == 1 ]] || x_fail "no line saying the change is not kept"
x_note "a broken file gives its lines and keeps its bytes"

# --- a config folder that cannot be written: a read-only folder, or (for root, who may
# write anywhere) a file where the folder should be
rm -rf "$config/bouncetron"
if (($(id -u) == 0)); then
  : >"$config/bouncetron"
else
  chmod 0555 "$config"
  trap 'chmod 0755 "$config"; x_session_end' EXIT
fi
run_game readonly
x_keys F9
title_says "volume 90 %" 5
sleep 1
x_keys Down
x_snap_until 5 "$x_work/readonly-down.png" menu_on_item 2 || x_fail "the game did not go on"
x_stop_and_check "closing the window" x_stop_close
chmod 0755 "$config"
[[ $(lines_saying "so the settings are not kept") == 1 ]] ||
  x_fail "not one line for the folder that cannot be written: $(cat "$x_work/game.err")"
x_note "a folder that cannot be written gives one line, and the game goes on"
