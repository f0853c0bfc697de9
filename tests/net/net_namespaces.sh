# Shared by the network-conditions test and the network measurements (sourced, not run): two
# network namespaces, a host's and a guest's, joined either by a plain veth pair or through a
# third namespace whose vde_switch and wirefilter delay both directions; nftables rules in
# them for loss and partitions. Everything made here is removed by netns_end, which the
# caller's exit trap must call. Needs root.
#
# After netns_start: $netns_host and $netns_guest (namespace names), $netns_host_address and
# $netns_guest_address (IPv4), and netns_run NAMESPACE COMMAND... to run a command in one.

netns_prefix="btn$$"
netns_host="$netns_prefix-h"
netns_guest="$netns_prefix-g"
netns_middle="$netns_prefix-m"
netns_host_address=10.77.0.1
netns_guest_address=10.77.0.2
netns_dir=""
netns_made=()

# Why this machine cannot run the namespace tests, or nothing when it can.
netns_missing() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "network namespaces need root"
    return
  fi
  local tool
  for tool in ip nft vde_switch wirefilter; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; return; }
  done
  [[ -c /dev/net/tun ]] || echo "no /dev/net/tun for the delaying link"
}

netns_run() {
  local namespace=$1
  shift
  ip netns exec "$namespace" "$@"
}

netns_add() {
  ip netns add "$1" || return 1
  netns_made+=("$1")
  ip -n "$1" link set lo up
}

# netns_start direct | netns_start delayed MS JITTER_MS: the two namespaces and their link.
netns_start() {
  netns_dir=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-netns.XXXXXX")
  netns_add "$netns_host" && netns_add "$netns_guest" || return 1
  if [[ $1 == direct ]]; then
    ip -n "$netns_host" link add eth0 type veth peer name eth0 netns "$netns_guest" || return 1
  else
    # host eth0 - vh = brh = ta - vde_switch - wirefilter - tb = brg = vg - eth0 guest
    netns_add "$netns_middle" || return 1
    local m=$netns_middle link
    ip -n "$netns_host" link add eth0 type veth peer name vh netns "$m" &&
      ip -n "$netns_guest" link add eth0 type veth peer name vg netns "$m" &&
      ip -n "$m" link add brh type bridge && ip -n "$m" link add brg type bridge &&
      ip -n "$m" tuntap add dev ta mode tap && ip -n "$m" tuntap add dev tb mode tap &&
      ip -n "$m" link set vh master brh && ip -n "$m" link set ta master brh &&
      ip -n "$m" link set vg master brg && ip -n "$m" link set tb master brg || return 1
    for link in vh vg ta tb brh brg; do ip -n "$m" link set "$link" up || return 1; done
    netns_run "$m" vde_switch --daemon --hub --tap ta --sock "$netns_dir/switch" \
      --pidfile "$netns_dir/switch.pid" </dev/null >"$netns_dir/switch.log" 2>&1 || return 1
    local tries
    for ((tries = 0; tries < 50; ++tries)); do
      [[ -S "$netns_dir/switch/ctl" ]] && break
      sleep 0.1
    done
    # wirefilter ends when its standard input does; "sleep infinity" keeps it open.
    netns_run "$m" setsid -f sh -c \
      "sleep infinity | wirefilter -v '$netns_dir/switch:tap://tb' -d '$2+$3'" \
      </dev/null >"$netns_dir/wirefilter.log" 2>&1 || return 1
  fi
  ip -n "$netns_host" addr add "$netns_host_address/24" dev eth0 &&
    ip -n "$netns_guest" addr add "$netns_guest_address/24" dev eth0 &&
    ip -n "$netns_host" link set eth0 up && ip -n "$netns_guest" link set eth0 up
}

# Drops PERCENT of the packets coming into each side at random, so each direction loses that
# share.
netns_loss() {
  local namespace
  for namespace in "$netns_host" "$netns_guest"; do
    netns_run "$namespace" nft -f - <<EOF || return 1
table inet bouncetron_loss {
  chain input { type filter hook input priority 0; policy accept;
    iifname "eth0" numgen random mod 100 < $1 drop; }
}
EOF
  done
}

# Cuts the link both ways at the guest's side, and mends it.
netns_partition_start() {
  netns_run "$netns_guest" nft -f - <<EOF
table inet bouncetron_partition {
  chain input { type filter hook input priority -10; policy accept; iifname "eth0" drop; }
  chain output { type filter hook output priority -10; policy accept; oifname "eth0" drop; }
}
EOF
}
netns_partition_end() { netns_run "$netns_guest" nft delete table inet bouncetron_partition; }

# Ends every process in the namespaces made here (each started by this test), then removes
# them; the veths, bridges and taps go with them.
netns_end() {
  local namespace pid
  for namespace in "${netns_made[@]}"; do
    for pid in $(ip netns pids "$namespace" 2>/dev/null); do kill -TERM "$pid" 2>/dev/null; done
  done
  for namespace in "${netns_made[@]}"; do
    for _ in $(seq 1 20); do
      [[ -z "$(ip netns pids "$namespace" 2>/dev/null)" ]] && break
      sleep 0.1
    done
    for pid in $(ip netns pids "$namespace" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
    ip netns delete "$namespace" 2>/dev/null
  done
  netns_made=()
  [[ -n "$netns_dir" ]] && rm -rf "$netns_dir"
  netns_dir=""
  return 0
}
