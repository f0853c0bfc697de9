#!/bin/bash
# Network play on the loopback, three games on one private X screen: a wrong code gets no
# window and status 1; a watcher and the player see the host's picture pixel for pixel and
# hear its notes; the watcher's keys change nothing; a second player is told the seat is
# taken; the player's arrow moves the left paddle in the host's rally; the host's pause is
# told in the guest's window; the guest leaving pauses the host; the host leaving ends the
# watcher with status 1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
source "$here/../net/net_games.sh"
x_session_start
rate=44100

# One X screen for all three games: each window is put where the others do not cover it.
place() { # name, x, y
  net_window "$1"
  xdotool windowmove --sync "${window_of[$1]}" "$2" "$3" 2>/dev/null ||
    xdotool windowmove "${window_of[$1]}" "$2" "$3"
}
title_of() { xprop -id "${window_of[$1]}" WM_NAME | sed 's/^[^"]*"//; s/"$//'; }
title_until() { # seconds, name, text
  local deadline=$((SECONDS + $1))
  until [[ "$(title_of "$2")" == *"$3"* ]]; do
    ((SECONDS < deadline)) || x_fail "$2's title never said '$3': '$(title_of "$2")'"
    sleep 0.1
  done
}
wait_exit() { # seconds, name; sets status
  local deadline=$((SECONDS + $1))
  while x_alive "${pid_of[$2]}"; do
    ((SECONDS < deadline)) || x_fail "$2 did not end within $1 s"
    sleep 0.05
  done
  status=0
  wait "${pid_of[$2]}" || status=$?
}
snap_of() { use "$1"; x_snap "$2"; }
# Waits until the two games show the same picture.
same_as_until() { # seconds, name, name
  local deadline=$((SECONDS + $1))
  while :; do
    snap_of "$2" "$x_work/a.png"
    snap_of "$3" "$x_work/b.png"
    same_picture "$x_work/a.png" "$x_work/b.png" && return 0
    ((SECONDS < deadline)) ||
      x_fail "$3's picture never matched $2's: $(compare -metric AE "$x_work/a.png" "$x_work/b.png" null: 2>&1) pixels differ"
    sleep 0.2
  done
}

# --- the host tells how to join
net_start host "" "$DISPLAY" --no-pause-on-focus-loss --host 0
deadline=$((SECONDS + 20))
until grep -q -- '--watch' "$x_work/host.err"; do
  ((SECONDS < deadline)) || { use host; x_fail "the host never said how to join"; }
  sleep 0.1
done
read -r _ _ address player_code < <(grep -- '--join' "$x_work/host.err")
read -r _ _ _ watcher_code < <(grep -- '--watch' "$x_work/host.err")
port=${address##*:}
[[ "$player_code" =~ ^[A-Z]{4}(-[A-Z]{4}){3}$ && "$watcher_code" != "$player_code" ]] ||
  x_fail "the host's codes look wrong: '$player_code', '$watcher_code'"
place host 0 0
title_until 5 host "--join $address $player_code"
use host
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "the host shows no main menu"
x_note "the host says: bouncetron --join $address CODE"

# --- a wrong code: refused in one line, status 1, and never a window
wrong=AAAA-AAAA-AAAA-AAAA
[[ "$wrong" != "$player_code" && "$wrong" != "$watcher_code" ]] || wrong=CCCC-CCCC-CCCC-CCCC
net_start wrong "" "$DISPLAY" --join "127.0.0.1:$port" "$wrong"
wait_exit 20 wrong
[[ $status == 1 ]] || x_fail "a wrong code ended with status $status, not 1"
[[ $(wc -l <"$x_work/wrong.err") == 1 ]] && grep -q refused "$x_work/wrong.err" ||
  x_fail "a wrong code was not told in one line: $(cat "$x_work/wrong.err")"
[[ -z "$(xdotool search --pid "${pid_of[wrong]}" 2>/dev/null)" ]] || x_fail "a wrong code got a window"
x_note "a wrong code: $(cat "$x_work/wrong.err"), status 1"

# --- a watcher and the player see what the host shows
net_start watcher "" "$DISPLAY" --watch "127.0.0.1:$port" "$watcher_code"
place watcher 680 0
net_start guest "" "$DISPLAY" --join "127.0.0.1:$port" "$player_code"
place guest 340 0
title_until 5 guest "playing the left paddle"
same_as_until 10 host guest
same_as_until 10 host watcher
x_note "the guest's and the watcher's pictures are the host's, pixel for pixel"

# --- the watcher's keys change nothing; a second player is told the seat is taken
keys_to watcher Down Return Return
sleep 1
use host
x_snap "$x_work/after-watcher.png"
same_picture "$x_work/after-watcher.png" "$x_work/menu.png" || x_fail "the watcher's keys changed the host's game"
net_start second "" "$DISPLAY" --join "127.0.0.1:$port" "$player_code"
wait_exit 20 second
[[ $status == 1 ]] && grep -q "seat is taken" "$x_work/second.err" ||
  x_fail "a second player was not told the seat is taken (status $status): $(cat "$x_work/second.err")"
x_note "the watcher's keys did nothing; a second player: $(cat "$x_work/second.err")"

# --- a two-player rally at the slowest speed; the guest's up arrow moves the left paddle
to_two_player_serve +++
match_bytes=$(x_capture_bytes)
guest_match_bytes=$(stat -c %s "$x_work/guest.raw")
serve_top=$(paddle_top "$x_work/serve.png")
moved=""
timeout 5 xdotool windowfocus --sync "${window_of[guest]}" 2>/dev/null || true
for _ in $(seq 10); do
  x_keys space Up
  sleep 0.15
  snap_of host "$x_work/rally.png"
  if rally_shown "$x_work/rally.png"; then
    top=$(paddle_top "$x_work/rally.png")
    if ((top >= 0 && top <= serve_top - 10)); then
      moved=1
      break
    fi
  fi
  sleep 0.5
done
[[ -n "$moved" ]] || x_fail "the guest's up arrow never moved the left paddle up from row $serve_top"
x_note "the guest's up arrow moved the host's left paddle from row $serve_top to $top"

# --- the guest hears the host's notes: their pitches agree stretch by stretch
sleep 2
end_bytes=$(x_capture_bytes)
guest_end_bytes=$(stat -c %s "$x_work/guest.raw")
"$x_tool_dir/capture_tool" pitch "$x_work/host.raw" "$rate" "$match_bytes" "$end_bytes" 4096 1024 >"$x_work/host.pitch"
"$x_tool_dir/capture_tool" pitch "$x_work/guest.raw" "$rate" "$guest_match_bytes" "$guest_end_bytes" 4096 1024 >"$x_work/guest.pitch"
agreement=$(awk '
  NR == FNR { if ($2 > 0.003) { a[++na] = $3 } next }
  $2 > 0.003 { b[++nb] = $3 }
  END {
    best = 0
    # Each capture runs at the pace of its own device, which follows the wall clock and so
    # the load of the machine (a few per cent either way): the stretches of the guest are
    # read at a few paces as well as a few shifts, and the best alignment counts.
    for (pace = 0.94; pace <= 1.0601; pace += 0.01)
    for (shift = -12; shift <= 12; shift++) {
      same = 0; n = 0
      for (i = 1; i <= na; i++) { j = int(i * pace + shift + 0.5); if (j < 1 || j > nb) continue
        c = 1200 * log(a[i] / b[j]) / log(2); if (c < 0) c = -c; n++; if (c < 40) same++ }
      if (n >= 20 && same / n > best) best = same / n
    }
    printf "%.2f", best
  }' "$x_work/host.pitch" "$x_work/guest.pitch")
awk -v a="$agreement" 'BEGIN { exit a >= 0.8 ? 0 : 1 }' ||
  x_fail "the guest's notes follow the host's in only $agreement of the stretches"
x_note "the guest's pitches agree with the host's in $agreement of the stretches"

# --- the host's pause is told in the guest's window
keys_to host Pause
title_until 5 guest "the host paused the game"
keys_to host Pause
title_until 5 guest "playing the left paddle"
x_note "the host's pause was told in the guest's window"

# --- the guest leaves: the host pauses and says so
"$x_tool_dir/x_tool" close "${window_of[guest]}" || x_fail "cannot close the guest's window"
wait_exit 10 guest
[[ $status == 0 ]] || x_fail "the guest closed its window but ended with status $status"
title_until 5 host "the other player left"
[[ "$(title_of host)" == *"(paused)"* ]] || x_fail "the host did not pause when the guest left: $(title_of host)"
x_note "the guest left: the host says '$(title_of host)'"

# --- the host leaves: the watcher says so and ends with status 1 and one line
"$x_tool_dir/x_tool" close "${window_of[host]}" || x_fail "cannot close the host's window"
wait_exit 10 watcher
[[ $status == 1 ]] || x_fail "the watcher ended with status $status when the host left, not 1"
[[ $(wc -l <"$x_work/watcher.err") == 1 ]] && grep -q "host left" "$x_work/watcher.err" ||
  x_fail "the watcher did not say in one line that the host left: $(cat "$x_work/watcher.err")"
x_note "the host left: the watcher said '$(cat "$x_work/watcher.err")', status 1"
echo PASS
