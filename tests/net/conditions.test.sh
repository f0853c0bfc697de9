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
source "$here/net_games.sh"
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

# The two-player match at the slowest speed; then the guest's up arrow,
# until the host's left paddle has gone up by 10 rows from its serving place: sets serve_top
# and top.
guest_moves_paddle() {
  to_two_player_serve +++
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
  until grep -qs -- '--join' "$x_work/host.err"; do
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
