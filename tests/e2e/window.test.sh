#!/bin/bash
# The real game in a real window on a private X screen: the menu and its highlight, the
# window's icon and class, a match started from item 1 with its court, paddles, ball and scoreboard,
# the song heard in the match (in tune and in time with the song's own rendering), Escape
# back to a silent menu, item 7 and the window's close button both ending the program with
# status 0, with nothing written into the home it was given; the pointer hidden over the
# window; the menu through a renderer asked for by name.
set -euo pipefail
source "$(dirname "$0")/x_session.sh"
x_session_start
rate=44100

# --- the song's own rendering, to compare the capture with
zvr="$BOUNCETRON_BINARY_DIR/tools/zvr/bouncetron-zvr"
"$zvr" render "$BOUNCETRON_DATA_DIR/mking.zvr" -o "$x_work/reference.wav" --seconds 4 >/dev/null
sox "$x_work/reference.wav" -t raw -e signed -b 16 -c 2 -r "$rate" "$x_work/reference.raw"
# Pitches of the notes sounding at the very start of the song (before any hold or rest).
first_notes=$("$zvr" dump "$BOUNCETRON_DATA_DIR/mking.zvr" | awk '
  /^channel [0-9]+ rows:/ { open = 1 }
  open && / hold| held/ && !/ note / { open = 0 }
  open && / note [A-G]/ {
    match($0, / note [A-G][#b]?-?[0-9]+/); name = substr($0, RSTART + 6, RLENGTH - 6)
    semitone = index("C D EF G A B", substr(name, 1, 1)) - 1; rest = substr(name, 2)
    if (rest ~ /^#/) { semitone++; rest = substr(rest, 2) } else if (rest ~ /^b/) { semitone--; rest = substr(rest, 2) }
    printf "%s %.2f\n", name, 440 * 2 ^ ((12 * (rest + 1) + semitone - 69) / 12)
    open = 0
  }')
[[ -n "$first_notes" ]] || x_fail "no opening notes found in the song's dump"

# A home of its own, to see that the game writes nothing there it was not asked to.
home=$x_work/home
mkdir -p "$home"
x_game_start main HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share"
x_game_window_wait

# --- main menu: highlight on item 1, moved by the arrows, wrapping at both ends
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "the main menu did not appear with item 1 highlighted"
menu_bytes=$(x_capture_bytes)
x_note "main menu shown, highlight on item 1"

# --- the window's icon is the game's, pixel for pixel the 64 x 64 picture the install ships
# (_NET_WM_ICON: width, height, then each pixel as one ARGB number)
shipped=$(convert "$BOUNCETRON_BINARY_DIR/icons/hicolor/64x64/apps/bouncetron.png" -depth 8 rgba:- |
  od -An -v -tu1 | awk '{ for (i = 1; i <= NF; i++) b[n++] = $i }
    END { printf "64, 64"; for (i = 0; i < n; i += 4)
      printf ", %u", b[i + 3] * 16777216 + b[i] * 65536 + b[i + 1] * 256 + b[i + 2] }')
window_icon=$(xprop -id "$x_game_window" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //')
[[ "$window_icon" == "$shipped" ]] ||
  x_fail "the window's icon is not the shipped 64 x 64 icon: ${window_icon:0:80}..."
x_note "the window carries the game's icon"
# --- the window's class is the one the desktop entry names, so a desktop ties the two
entry_class=$(sed -n 's/^StartupWMClass=//p' "$BOUNCETRON_SOURCE_DIR/packaging/bouncetron.desktop.in")
window_class=$(xprop -id "$x_game_window" WM_CLASS | sed 's/.*, "\(.*\)"$/\1/')
[[ -n "$entry_class" && "$window_class" == "$entry_class" ]] ||
  x_fail "the window's class '$window_class' is not the desktop entry's '$entry_class'"
x_note "the window's class is the desktop entry's: $window_class"
x_keys Down
x_snap_until 5 "$x_work/down.png" menu_on_item 2 || x_fail "Down did not move the highlight to item 2"
x_keys Up Up
x_snap_until 5 "$x_work/up.png" menu_on_item 7 || x_fail "Up twice from item 2 did not wrap to item 7"
x_keys Down
x_snap_until 5 "$x_work/wrap.png" menu_on_item 1 || x_fail "Down from item 7 did not wrap to item 1"
x_note "the arrows move the highlight"

# --- item 1, a name, "N" to the controls question: the serve
x_keys Return
sleep 0.3
x_type Ann
x_keys Return
sleep 0.3
match_bytes=$(x_capture_bytes)
x_keys n
x_snap_until 10 "$x_work/serve.png" serve_shown || x_fail "no court, paddles, ball, scoreboard and Ready? after the controls question"
x_note "the serve shows the court, the paddles, the ball, the scoreboard and Ready?"

# --- the rally; a point takes about a third of a second, so each try snaps at once
serve_ball=$(ball_centre "$x_work/serve.png")
seen_rally=""
for _ in 1 2 3 4; do
  x_keys space
  x_snap "$x_work/rally.png"
  if rally_shown "$x_work/rally.png"; then
    rally_ball=$(ball_centre "$x_work/rally.png")
    read -r sx sy <<<"$serve_ball"
    read -r rx ry <<<"$rally_ball"
    if [[ "$rally_ball" != none ]] && (((rx - sx) ** 2 + (ry - sy) ** 2 >= 9)); then
      seen_rally=1
      break
    fi
  fi
  sleep 0.5
done
[[ -n "$seen_rally" ]] || x_fail "no rally picture: the ball never left the serve (at $serve_ball)"
x_note "the rally runs: the ball moved from $serve_ball to $rally_ball, with both paddles and the scoreboard"
# A few more serves keep the match going (fewer than seven points) while the song plays.
for _ in 1 2; do
  sleep 0.6
  x_keys space
done
sleep 0.8
end_bytes=$(x_capture_bytes)

# --- the sound of the match: not silent, in tune and in time with the song
"$x_tool_dir/capture_tool" pitch "$x_game_capture" "$rate" "$match_bytes" "$end_bytes" 4096 1024 >"$x_work/match.pitch"
"$x_tool_dir/capture_tool" pitch "$x_work/reference.raw" "$rate" 0 "$(stat -c %s "$x_work/reference.raw")" 4096 1024 \
  >"$x_work/reference.pitch"
onset=$(awk '$2 > 0.003 { print NR; exit }' "$x_work/match.pitch")
[[ -n "$onset" ]] || x_fail "the match was silent: $(sort -k2 -g "$x_work/match.pitch" | tail -1)"
loud=$(awk -v from="$onset" 'NR >= from && $2 > 0.003 { n++ } NR >= from { all++ } END { printf "%d %d", n, all }' "$x_work/match.pitch")
read -r loud_windows all_windows <<<"$loud"
((all_windows >= 40 && loud_windows * 10 >= all_windows * 9)) ||
  x_fail "the music was not heard through the match: $loud_windows of $all_windows stretches sound"
# The stretch the first key-ons fall in blurs their attack into the estimate, and a busy
# machine may start the song a stretch later: one of the first four must be in tune.
opening_hz=$(awk -v n="$onset" 'NR > n && NR <= n + 4 { printf "%s ", $3 }' "$x_work/match.pitch")
echo "$first_notes" | awk -v list="$opening_hz" '
  BEGIN { k = split(list, heard, " ") }
  { for (i = 1; i <= k; ++i) for (h = 1; h <= 4; h *= 2) {
      c = 1200 * log(heard[i] / ($2 * h)) / log(2); if (c < 0) c = -c; if (c < 40) ok = 1 } }
  END { exit ok ? 0 : 1 }' ||
  x_fail "the first stretches of the match sound at $opening_hz Hz, none a note the song opens with: $(echo $first_notes)"
x_note "the match opens at $opening_hz Hz, on the song's first notes: $(echo $first_notes)"
# The capture's strongest pitch, stretch by stretch, against the rendering's, at the best of
# a few alignments (the song starts wherever the capture's first sound is).
agreement=$(awk -v onset="$onset" '
  NR == FNR { ref[FNR] = $3; nref = FNR; next }
  { cap[FNR] = $3; ncap = FNR }
  END {
    best = 0
    # The capture runs at the pace of the sound device, which follows the wall clock and so
    # the load of the machine (a few per cent either way): it is read at a few paces too.
    for (pace = 0.96; pace <= 1.0401; pace += 0.01)
    for (shift = -6; shift <= 6; shift++) {
      same = 0; n = 0
      for (i = onset; i <= ncap; i++) {
        j = int((i - onset) * pace + 1 + shift + 0.5); if (j < 1) continue; if (j > nref) break
        c = 1200 * log(cap[i] / ref[j]) / log(2); if (c < 0) c = -c
        n++; if (c < 40) same++
      }
      if (n >= 40 && same / n > best) best = same / n
    }
    printf "%.2f", best
  }' "$x_work/reference.pitch" "$x_work/match.pitch")
awk -v a="$agreement" 'BEGIN { exit a >= 0.6 ? 0 : 1 }' ||
  x_fail "the match's pitches follow the song's rendering in only $agreement of the stretches"
x_note "the song's pitches agree with its rendering in $agreement of the stretches"

# --- Escape in a rally: back to the menu, which is silent
x_keys space Escape
x_snap_until 10 "$x_work/escaped.png" menu_on_item_1 || x_fail "Escape in the rally did not return to the main menu"
# The keys are off from the moment the menu comes back; the wait leaves the march's last
# notes time to fade in their releases, as they would on the chip.
sleep 3.5
quiet_from=$(x_capture_bytes)
sleep 1
quiet_to=$(x_capture_bytes)
loudest=$("$x_tool_dir/capture_tool" pitch "$x_game_capture" "$rate" "$menu_bytes" "$match_bytes" 4096 4096 |
  awk '$2 > m { m = $2 } END { printf "%.5f", m + 0 }')
awk -v m="$loudest" 'BEGIN { exit m < 0.0005 ? 0 : 1 }' || x_fail "the first main menu was not silent (level $loudest)"
loudest=$("$x_tool_dir/capture_tool" pitch "$x_game_capture" "$rate" "$quiet_from" "$quiet_to" 4096 4096 |
  awk '$2 > m { m = $2 } END { printf "%.5f", m + 0 }')
awk -v m="$loudest" 'BEGIN { exit m < 0.0005 ? 0 : 1 }' || x_fail "the menu after Escape was not silent (level $loudest)"
x_note "Escape returned to the main menu, and the menu is silent"

# --- item 7 ends the program with status 0
x_keys Up Return
x_game_wait_exit 10
[[ "$x_exit_status" == 0 ]] || x_fail "item 7: the program ended with '$x_exit_status', not status 0"
written=$(cd "$home" && find . -mindepth 1 | head -5)
[[ -z "$written" ]] || x_fail "the game wrote into the home it was given: $(echo $written)"
x_note "item 7 ended the program with status 0"

# --- the window's close button ends it too, with status 0; first, the pointer over the
# window: shown while it moves, hidden once still for a moment, and always in full screen
x_game_start closing
x_game_window_wait
x_snap_until 20 "$x_work/menu2.png" menu_on_item_1 || x_fail "the second run showed no main menu"
pointer_until() { # seconds, shown|hidden
  local deadline=$((SECONDS + $1)) want=0
  [[ $2 == hidden ]] && want=1
  while :; do
    local got=0
    "$x_tool_dir/x_tool" pointer-shown || got=$?
    ((got == want)) && return 0
    ((got != 2)) || x_fail "cannot tell whether the pointer shows"
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
xdotool mousemove_relative 4 4
pointer_until 1 shown || x_fail "the pointer is hidden while it moves over the window"
pointer_until 5 hidden || x_fail "the pointer still shows after standing still over the window"
xdotool mousemove_relative -- -4 -4
pointer_until 1 shown || x_fail "moving the pointer did not show it again"
x_keys alt+Return
pointer_until 2 hidden || x_fail "the pointer shows in full screen"
xdotool mousemove_relative 4 4
sleep 0.3
pointer_until 0 hidden || x_fail "moving the pointer in full screen showed it"
x_keys alt+Return
x_note "the pointer hides over the window once still, and in full screen always"
x_stop_close
x_game_wait_exit 5
[[ "$x_exit_status" == 0 ]] || x_fail "closing the window: the program ended with '$x_exit_status', not status 0"
x_note "closing the window ended the program with status 0"

# --- the picture through a renderer asked for by name, as a GPU's would draw it (GL here;
# the sanitizer run keeps the one it asks for everywhere)
renderer=${SDL_RENDER_DRIVER:-opengl}
x_game_start renderer SDL_RENDER_DRIVER="$renderer"
x_game_window_wait
x_snap_until 20 "$x_work/menu3.png" menu_on_item_1 || x_fail "no main menu through the $renderer renderer"
x_keys Down
x_snap_until 5 "$x_work/menu4.png" menu_on_item 2 || x_fail "Down did not move the highlight through the $renderer renderer"
x_stop_close
x_game_wait_exit 5
[[ "$x_exit_status" == 0 ]] || x_fail "the $renderer renderer: the program ended with '$x_exit_status', not status 0"
x_note "the $renderer renderer shows the menu and its highlight"
echo "PASS"
