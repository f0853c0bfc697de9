#!/bin/bash
# Measures network play on the loopback and, as root, between two network namespaces at
# 40 ms +- 10 ms each way with 2 % loss each way: a host and a guest, each on its own Xvfb
# screen. For each link: the time from the guest's key press to its paddle moving on the
# guest's screen and on the host's (p50, p95; the difference is how much older the guest's
# picture is), the bandwidth each way in the main menu and in a two-player rally at the
# slowest speed (so that a match outlasts the presses; the points are served at once), the
# guest's audio underruns, and the match recording's size per minute of the rally. On the
# loopback, the same key timing again with 8 watchers. Then the window benchmark of what the
# network taps cost the host's game thread, and what that makes a rally frame. Not part of
# the test suite.
#
#   bash bench/measure-net.sh [BUILD_DIR]     (default: build)
#
# A match ends at 7 points, and the guest's side scores on every serve, the host's paddle
# standing: the presses come in rounds, each with a host and a guest started afresh. A press that falls on a
# serve's wait is taken as the serve's key and moves nothing: it is counted as missed.
#
# Environment: MENU_SECONDS (default 10), ROUNDS (default 3), PRESSES (a round's, default 15),
# LINKS (default "loopback
# delayed"; delayed needs root).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
export BOUNCETRON_SOURCE_DIR=$PWD BOUNCETRON_BINARY_DIR=$build BOUNCETRON_DATA_DIR=$build/data
[[ -x "$build/bouncetron" ]] || { echo "no $build/bouncetron: build first" >&2; exit 1; }
probe=$build/bench/probes/net_key_latency
[[ -x "$probe" ]] || { echo "no $probe: build with BOUNCETRON_BENCH on" >&2; exit 1; }
menu_seconds=${MENU_SECONDS:-10}
rounds=${ROUNDS:-3}
presses=${PRESSES:-15}
source tests/net/net_namespaces.sh
source tests/e2e/x_session.sh
source tests/net/net_games.sh
x_session_start
trap 'netns_end; x_session_end' EXIT
host_display=$DISPLAY
x_server_start
guest_display=$DISPLAY
x_server_start
watcher_display=$DISPLAY

# The last statistics line of a game, and one field of a line.
last_stats() { tail -1 "$x_work/$1.stats" 2>/dev/null || true; }
field() { sed -n "s/.*[ ^]$1=\([^ ]*\).*/\1/p" <<<" $2"; }
# kbit/s of a byte count between two statistics lines.
kbits() { # field, earlier line, later line
  awk -v b0="$(field "$1" "$2")" -v b1="$(field "$1" "$3")" -v t0="$(field t_ms "$2")" \
    -v t1="$(field t_ms "$3")" 'BEGIN { printf "%.1f", (t1 > t0 ? (b1 - b0) * 8 / (t1 - t0) : -1) }'
}
# The guest's picture age between two of its statistics lines: the median of the seconds'
# means, the longest picture, and the clocks' offset the guest told them with.
picture_ages() { # earlier line, later line
  awk -v t0="$(field t_ms "$1")" -v t1="$(field t_ms "$2")" '
    { for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] } }
    f["t_ms"] > t0 && f["t_ms"] <= t1 && f["picture_age_ms"] >= 0 {
      print f["picture_age_ms"], f["picture_age_longest_ms"], f["clock_offset_ms"] }' \
    "$x_work/guest.stats" | sort -n |
    awk '{ mean[NR] = $1; if ($2 > longest) longest = $2; offset = $3 }
      END { if (NR == 0) { print "none"; exit }
        printf "median %d ms, longest %d ms (clock offset %d ms)", mean[int((NR + 1) / 2)], longest, offset }'
}
# Pictures a second the guest showed between two statistics lines.
picture_rate() { # earlier line, later line
  awk -v p0="$(field pictures "$1")" -v p1="$(field pictures "$2")" -v t0="$(field t_ms "$1")" \
    -v t1="$(field t_ms "$2")" 'BEGIN { printf "%.1f", (t1 > t0 ? (p1 - p0) * 1000 / (t1 - t0) : -1) }'
}
# The link's own round trips, packet by packet (UDP echoes, as no ping is installed), p50 and
# p95: a press is judged against the round trips its packets had, and under jitter they spread.
link_round_trips() { # host namespace or "", guest namespace or "", host address
  local on_host=() on_guest=() echo_pid
  [[ -z "$1" ]] || on_host=(ip netns exec "$1")
  [[ -z "$2" ]] || on_guest=(ip netns exec "$2")
  "${on_host[@]}" timeout 40 python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("0.0.0.0", 27999)); s.settimeout(5)
try:
    while True:
        data, peer = s.recvfrom(64); s.sendto(data, peer)
except socket.timeout:
    pass' &
  echo_pid=$!
  sleep 0.5
  "${on_guest[@]}" timeout 35 python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.settimeout(0.5)
times = []
for i in range(200):
    sent = time.monotonic(); s.sendto(str(i).encode(), (sys.argv[1], 27999))
    try:
        while s.recvfrom(64)[0] != str(i).encode(): pass
        times.append((time.monotonic() - sent) * 1000)
    except socket.timeout:
        pass
    time.sleep(0.01)
times.sort()
if times:
    print("p50 %.0f ms, p95 %.0f ms (%d of 200 answered)" % (times[len(times) // 2], times[int(0.95 * (len(times) - 1))], len(times)))
else:
    print("none")' "$3" || echo none
  kill "$echo_pid" 2>/dev/null || true
  wait "$echo_pid" 2>/dev/null || true
}
# Waits for a new statistics line of a game (they come once a second).
next_stats() {
  local before deadline=$((SECONDS + 5))
  before=$(last_stats "$1")
  while [[ "$(last_stats "$1")" == "$before" ]]; do
    ((SECONDS < deadline)) || break
    sleep 0.1
  done
  last_stats "$1"
}

# Ends every game of the run so far (the namespaces stay).
end_games() {
  local pid
  for pid in "${pid_of[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pid_of[@]}"; do wait "$pid" 2>/dev/null || true; done
  pid_of=() window_of=()
}
# A host and its guest, started afresh; the host records the match when a file is given.
start_pair() { # host namespace, guest namespace, address, recording options...
  local guest_namespace=$2 address=$3
  rm -f "$x_work"/guest.{err,out,raw,stats}
  net_host_start "$1" "$host_display" "${@:4}"
  net_start guest "$guest_namespace" "$guest_display" --join "$address:$port" "$player_code"
  net_window guest
}
# A round of presses at the guest, timed on both screens, into a file.
time_presses() { # file
  use guest
  timeout 5 xdotool windowfocus --sync "${window_of[guest]}" 2>/dev/null || true
  "$probe" "$guest_display" "${window_of[guest]}" "$host_display" "${window_of[host]}" "$presses" >>"$1"
}
# The p50 and p95 of a column of the presses' lines (-1, not seen, left out).
quantiles() { # file, column
  awk -v c="$2" '/^press/ && $c >= 0 { print $c }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "none"; exit }
      printf "p50 %.0f ms, p95 %.0f ms (%d presses)", v[int(0.5 * (NR - 1) + 1.5)], v[int(0.95 * (NR - 1) + 1.5)], NR }'
}
key_times() { # file
  echo "key to paddle on the guest's screen $(quantiles "$1" 9); on the host's $(quantiles "$1" 11); missed $(awk '/^press/ && $9 < 0' "$1" | wc -l)"
}

results=()
for link in ${LINKS:-loopback delayed}; do
  namespace_host="" namespace_guest="" address=127.0.0.1
  if [[ $link == delayed ]]; then
    missing=$(netns_missing)
    [[ -z "$missing" ]] || { echo "delayed link skipped: $missing"; continue; }
    netns_start delayed 40 10 && netns_loss 2 || x_fail "cannot make the delayed link"
    namespace_host=$netns_host namespace_guest=$netns_guest address=$netns_host_address
  fi
  x_note "$link"
  link_rtt=$(link_round_trips "$namespace_host" "$namespace_guest" "$address")
  rm -f "$x_work/recorded.match"
  start_pair "$namespace_host" "$namespace_guest" "$address" --record-match "$x_work/recorded.match"

  # the main menu as it stands after the guest joined
  sleep 2
  menu_start=$(next_stats guest)
  sleep "$menu_seconds"
  menu_end=$(next_stats guest)

  to_two_player_serve +++
  rally_start=$(next_stats guest)
  match_start_bytes=$(stat -c %s "$x_work/recorded.match")
  match_start_ms=$(clock_of host)
  times="$x_work/latency-$link.txt"
  time_presses "$times"
  rally_end=$(next_stats guest)
  # read now: the next round starts the guest's figures afresh
  rally_ages=$(picture_ages "$rally_start" "$rally_end")
  # the file grows 4 KiB at a time, so the presses' time of play is the least to read it over
  match_bytes=$(($(stat -c %s "$x_work/recorded.match") - match_start_bytes))
  match_ms=$(($(clock_of host) - match_start_ms))
  for ((round = 2; round <= rounds; ++round)); do
    end_games
    start_pair "$namespace_host" "$namespace_guest" "$address"
    to_two_player_serve +++
    time_presses "$times"
  done
  results+=("$link: $(key_times "$times"); rtt $(field rtt_ms "$rally_end") ms")
  results+=("$link: the link's round trip by ping $link_rtt")
  results+=("$link: menu kbit/s host_to_guest=$(kbits received_bytes "$menu_start" "$menu_end") guest_to_host=$(kbits sent_bytes "$menu_start" "$menu_end")")
  results+=("$link: rally kbit/s host_to_guest=$(kbits received_bytes "$rally_start" "$rally_end") guest_to_host=$(kbits sent_bytes "$rally_start" "$rally_end") pictures_shown_per_s=$(picture_rate "$rally_start" "$rally_end")")
  results+=("$link: guest's picture age in the rally $rally_ages")
  results+=("$link: guest underruns in the rally=$(($(field underruns "$rally_end") - $(field underruns "$rally_start"))) dropped=$(field dropped "$rally_end")")
  results+=("$link: match recording $(awk -v b="$match_bytes" -v ms="$match_ms" 'BEGIN { printf "%.0f KiB a minute", (ms > 0 ? b / 1024 * 60000 / ms : -1) }') ($match_bytes bytes in $match_ms ms of play)")

  if [[ $link == loopback ]]; then
    end_games
    start_pair "" "" "$address"
    for i in 1 2 3 4 5 6 7 8; do
      net_start "watcher$i" "" "$watcher_display" --watch "$address:$port" "$watcher_code"
    done
    for i in 1 2 3 4 5 6 7 8; do net_window "watcher$i"; done
    sleep 2
    x_alive "${pid_of[guest]}" && [[ "$(last_stats guest)" != "$(next_stats guest)" ]] ||
      x_fail "the guest went silent when the 8 watchers joined"
    to_two_player_serve +++
    time_presses "$x_work/latency-watched.txt"
    host_line=$(next_stats host)
    results+=("$link with 8 watchers (host peers=$(field peers "$host_line")): $(key_times "$x_work/latency-watched.txt")")
  fi
  end_games
  netns_end
done

echo "== network play"
printf '%s\n' "${results[@]}"
echo "== what the network taps cost the host's game thread (ns, bouncetron-window-bench medians)"
"$build/bench/window/bouncetron-window-bench" --benchmark_filter='NetPicture|FmWrite' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  awk '/_median/ { sub(/_median/, "", $1); t[$1] = $2; print $1, $2 }
    END {
      # a rally frame: one offer and about two register writes, at some 490 frames a second;
      # a picture copied 60 times a second, for the player, every watcher and a recording
      extra = 2 * (t["FmWriteTapped"] - t["FmWriteNoStream"]) + t["NetPictureCopied"] * 60 / 490
      printf "a rally frame with a stream going: %.0f ns more than alone, watchers or not\n", extra
    }'
