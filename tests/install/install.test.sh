#!/bin/bash
# The game as a user gets it: installed into a scratch prefix with cmake --install, every
# file in its place, the launcher started from a folder that has none of the data (directly,
# and through a symbolic link on PATH) shows the main menu in a real window and leaves
# through item 7 with status 0; the desktop entry validates and starts the installed launcher
# by its absolute path, the icons have every size with a transparent ground, and the manual
# pages render without a warning.
set -euo pipefail
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start

prefix="$x_work/prefix"
cmake --install "$BOUNCETRON_BINARY_DIR" --prefix "$prefix" >"$x_work/install.log" 2>&1 ||
  { cat "$x_work/install.log" >&2; x_fail "cmake --install failed"; }

x_note "what goes where"
# The software-centre id names the desktop entry and the metainfo.
id=$(basename "$(ls "$BOUNCETRON_BINARY_DIR"/packaging/*.metainfo.xml)" .metainfo.xml)
icon_sides=(16 32 48 64 128 256)
for file in bin/bouncetron bin/bouncetron-zvr bin/bouncetron-font \
  libexec/bouncetron/bouncetron \
  share/bouncetron/basefont.dat share/bouncetron/mking.zvr share/bouncetron/sonata.zvr \
  share/bouncetron/groovy.zvr \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  share/man/man6/bouncetron.6 share/man/man1/bouncetron-zvr.1 share/man/man1/bouncetron-font.1; do
  [[ -s "$prefix/$file" ]] || x_fail "nothing installed at $file"
done
for program in bin/bouncetron bin/bouncetron-zvr bin/bouncetron-font libexec/bouncetron/bouncetron; do
  [[ -x "$prefix/$program" ]] || x_fail "$program is not executable"
done
[[ $(stat -c %s "$prefix/share/bouncetron/basefont.dat") == 10368 ]] ||
  x_fail "the installed basefont.dat is not 10,368 bytes"

x_note "icons at every size, on a transparent ground"
for side in "${icon_sides[@]}"; do
  icon=$prefix/share/icons/hicolor/${side}x${side}/apps/bouncetron.png
  [[ -s "$icon" ]] || x_fail "no ${side} x ${side} icon"
  [[ $(identify -format '%w x %h %[channels]' "$icon") == "$side x $side srgba" ]] ||
    x_fail "the ${side}-pixel icon is $(identify -format '%w x %h %[channels]' "$icon")"
  # Above the ball the court is clear; the ball's middle is solid.
  alphas=$(convert "$icon" -format "%[fx:p{$((side / 2)),0}.a] %[fx:p{$((side / 2)),$((side / 2))}.a]" info:)
  [[ "$alphas" == "0 1" ]] || x_fail "the ${side}-pixel icon's opacity above and in the ball: $alphas"
done

x_note "the installed song tool loads the installed songs"
elsewhere="$x_work/elsewhere"
mkdir -p "$elsewhere/bin"
for song in mking sonata groovy; do
  result=$(cd "$elsewhere" && "$prefix/bin/bouncetron-zvr" check "$prefix/share/bouncetron/$song.zvr") ||
    x_fail "$song.zvr: $result"
  [[ "$result" == "SongLoaded 1" ]] || x_fail "$song.zvr: $result"
done

x_note "the launcher hands its options to the game"
version=$("$prefix/bin/bouncetron" --version) || x_fail "bouncetron --version failed"
[[ "$version" == "bouncetron "* ]] || x_fail "bouncetron --version said: $version"
status=0
"$prefix/bin/bouncetron" --no-such-option 2>"$x_work/option.err" || status=$?
((status == 2)) || x_fail "a bad option through the launcher: status $status, not 2"

x_note "desktop entry"
desktop_entry=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop_entry" >"$x_work/desktop.log" 2>&1 ||
  { cat "$x_work/desktop.log" >&2; x_fail "desktop-file-validate refuses the desktop entry"; }
[[ ! -s "$x_work/desktop.log" ]] || { cat "$x_work/desktop.log" >&2; x_fail "desktop entry hints"; }
grep -qx "Exec=$prefix/bin/bouncetron" "$desktop_entry" ||
  x_fail "the desktop entry does not start the installed launcher: $(grep '^Exec=' "$desktop_entry")"
grep -qx "Icon=bouncetron" "$desktop_entry" || x_fail "the desktop entry does not show the icon"
cmp -s "$prefix/share/metainfo/$id.metainfo.xml" "$BOUNCETRON_BINARY_DIR/packaging/$id.metainfo.xml" ||
  x_fail "the installed metainfo is not the one built"

x_note "manual pages"
for page in "$prefix"/share/man/man6/bouncetron.6 "$prefix"/share/man/man1/bouncetron-*.1; do
  MANWIDTH=80 man --warnings -l "$page" >"$x_work/page.txt" 2>"$x_work/page.err" ||
    x_fail "man cannot show $(basename "$page")"
  [[ ! -s "$x_work/page.err" ]] || { cat "$x_work/page.err" >&2; x_fail "$(basename "$page") has warnings"; }
  grep -q '^NAME' "$x_work/page.txt" || x_fail "$(basename "$page") renders without a NAME section"
done

# The menu's highlighted item ($bright) and the other items ($dim) anywhere on the screen.
menu_on_screen() {
  import -window root "$1" 2>/dev/null || return 1
  local colours
  colours=$(convert "$1" -unique-colors -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u)
  grep -qx "$bright" <<<"$colours" && grep -qx "$dim" <<<"$colours"
}

# How the launcher is started: its installed path, or a symbolic link found on PATH.
ln -s "$prefix/bin/bouncetron" "$elsewhere/bin/bouncetron"
cases=(
  "installed path|$prefix/bin/bouncetron"
  "link on PATH|bouncetron"
)
for case in "${cases[@]}"; do
  name=${case%%|*}
  command=${case#*|}
  x_note "launcher by its $name, from a folder without data"
  (cd "$elsewhere" &&
    exec env PATH="$elsewhere/bin:$PATH" SDL_AUDIODRIVER=dummy "$command" \
      >"$x_work/game.out" 2>"$x_work/game.err" </dev/null) &
  x_game_pid=$!
  x_session_pids+=("$x_game_pid")
  x_game_window_wait 20
  deadline=$((SECONDS + 20))
  until menu_on_screen "$x_work/root.png"; do
    x_alive "$x_game_pid" || x_fail "$name: the game ended before its menu showed"
    ((SECONDS < deadline)) || x_fail "$name: no main menu with its highlight after 20 s"
    sleep 0.2
  done
  x_keys Up Return
  x_game_wait_exit 10
  [[ "$x_exit_status" == 0 ]] || x_fail "$name: item 7 left with status $x_exit_status"
done
echo "install test passed"
