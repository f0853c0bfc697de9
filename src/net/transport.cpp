// The network's transport on ENet: one host object per side, peers by their slot in it.
#include "net/transport.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

// Owns the ENet host; CloseNet frees both.
struct NetTransport {
  ENetHost* host = nullptr;
};

namespace {

// A peer is given up only after this long without an acknowledgement, so that a partition
// of a few seconds heals on its own; the sides notice a silence far sooner from the
// keep-alives above this layer.
constexpr enet_uint32 peerGiveUpMs = 30'000;
// Everything a peer has sent that the program has not yet taken, all packets together.
constexpr size_t largestWaitingBytes = 4 * 1024 * 1024;

// Starts ENet once per process, even with several threads calling. The outcome is kept, so after a
// failed start each later call fails too.
bool EnsureEnet(std::string& error) {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    started = enet_initialize() == 0;
    if (started) std::atexit(enet_deinitialize);
  });
  if (!started) error = "the network library could not start";
  return started;
}

// Replaces ENet's much larger defaults, and runs before the host is first serviced so that they
// never apply.
void BoundHost(ENetHost* host) {
  host->maximumPacketSize = largestNetPacketBytes;
  host->maximumWaitingData = largestWaitingBytes;
}

void SetPeerTimeout(ENetPeer* peer) {
  // The 0 keeps ENet's own retry limit. With minimum and maximum equal, that limit cannot end a
  // connection before the 30 seconds are up.
  enet_peer_timeout(peer, 0, peerGiveUpMs, peerGiveUpMs);
}

// Peers still connecting or already closing count as gone, so after DisconnectNet a SendNet to
// that slot returns false.
ENetPeer* PeerAt(NetTransport* transport, uint32_t peer) {
  if (transport == nullptr || peer >= transport->host->peerCount) return nullptr;
  ENetPeer* found = &transport->host->peers[peer];
  if (found->state != ENET_PEER_STATE_CONNECTED) return nullptr;
  return found;
}

// Pointer subtraction, valid only for a peer from this transport's own array.
uint32_t SlotOf(NetTransport* transport, const ENetPeer* peer) {
  return static_cast<uint32_t>(peer - transport->host->peers);
}

}  // namespace

NetTransport* ListenNet(uint16_t port, int peerLimit, std::string& error) {
  if (!EnsureEnet(error)) return nullptr;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  // The two zeros leave bandwidth unlimited in both directions.
  ENetHost* host =
      enet_host_create(&address, static_cast<size_t>(peerLimit), netChannelCount, 0, 0);
  if (host == nullptr) {
    error = "cannot listen on UDP port " + std::to_string(port) + " (is it in use?)";
    return nullptr;
  }
  BoundHost(host);
  return new NetTransport{host};
}

uint16_t NetListenPort(NetTransport* transport) {
  ENetAddress bound{};
  if (enet_socket_get_address(transport->host->socket, &bound) != 0) return 0;
  return bound.port;
}

// The guest's host has a single slot, so the other side is always peer 0. The name lookup blocks
// the caller until it is answered.
NetTransport* ConnectNet(const std::string& hostName, uint16_t port, std::string& error) {
  if (!EnsureEnet(error)) return nullptr;
  ENetAddress address{};
  if (enet_address_set_host(&address, hostName.c_str()) != 0) {
    error = "cannot find the address of '" + hostName + "'";
    return nullptr;
  }
  address.port = port;
  ENetHost* host = enet_host_create(nullptr, 1, netChannelCount, 0, 0);
  if (host == nullptr) {
    error = "cannot open a UDP socket";
    return nullptr;
  }
  BoundHost(host);
  ENetPeer* peer = enet_host_connect(host, &address, netChannelCount, 0);
  if (peer == nullptr) {
    // No NetTransport owns the host yet, so it has to be destroyed here.
    enet_host_destroy(host);
    error = "cannot start connecting";
    return nullptr;
  }
  // Set before the connection stands, so the same 30 seconds also bound an attempt nobody answers.
  SetPeerTimeout(peer);
  return new NetTransport{host};
}

// A negative timeout is treated as 0, because cast to unsigned -1 would wait about 49 days. A
// service error also returns false, just like a quiet wait.
bool ServiceNet(NetTransport* transport, int timeoutMs, NetEvent& event) {
  event = NetEvent{};
  ENetEvent got{};
  const int result = enet_host_service(transport->host, &got,
                                       static_cast<enet_uint32>(timeoutMs < 0 ? 0 : timeoutMs));
  if (result <= 0) return false;
  event.peer = SlotOf(transport, got.peer);
  switch (got.type) {
    case ENET_EVENT_TYPE_CONNECT:
      // Needed for each connection, since ENet puts its default timeouts back when a slot is
      // reset.
      SetPeerTimeout(got.peer);
      event.kind = NetEventKind::Connected;
      return true;
    case ENET_EVENT_TYPE_DISCONNECT:
      event.kind = NetEventKind::Disconnected;
      return true;
    case ENET_EVENT_TYPE_RECEIVE:
      event.kind = NetEventKind::Received;
      // A channel number outside the three is taken as Control, so the enum holds only known
      // values.
      event.channel = static_cast<NetChannel>(got.channelID < netChannelCount ? got.channelID : 0);
      // Copied out because the received packet is ours to destroy.
      event.bytes.assign(got.packet->data, got.packet->data + got.packet->dataLength);
      enet_packet_destroy(got.packet);
      return true;
    default:
      return false;
  }
}

bool SendNet(NetTransport* transport, uint32_t peer, NetChannel channel,
             std::span<const uint8_t> bytes) {
  ENetPeer* to = PeerAt(transport, peer);
  if (to == nullptr) return false;
  // A picture larger than one datagram goes in unreliable pieces too: a lost piece loses that
  // picture only, and the next one makes up for it.
  const enet_uint32 flags = channel == NetChannel::Picture ? ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT
                                                           : ENET_PACKET_FLAG_RELIABLE;
  // ENet copies the bytes here, so the caller may reuse its buffer as soon as this returns.
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (packet == nullptr) return false;
  // ENet takes ownership only on success; destroying the packet in that case would free it twice.
  if (enet_peer_send(to, static_cast<enet_uint8>(channel), packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

// Counts reliable data only, so Picture traffic does not show. A peer that is gone also gives 0.
uint32_t NetBytesInFlight(NetTransport* transport, uint32_t peer) {
  ENetPeer* at = PeerAt(transport, peer);
  return at == nullptr ? 0 : at->reliableDataInTransit;
}

// Counts ENet commands by walking both lists; a packet split into three fragments counts as three.
size_t NetQueuedPackets(NetTransport* transport, uint32_t peer) {
  ENetPeer* at = PeerAt(transport, peer);
  if (at == nullptr) return 0;
  return enet_list_size(&at->outgoingCommands) + enet_list_size(&at->sentReliableCommands);
}

uint32_t NetRoundTripMs(NetTransport* transport, uint32_t peer) {
  ENetPeer* at = PeerAt(transport, peer);
  // 0 also stands for a peer that is not connected, so it should not be read as a fast link.
  return at == nullptr ? 0 : at->roundTripTime;
}

uint32_t NetPeerAddress(NetTransport* transport, uint32_t peer) {
  if (transport == nullptr || peer >= transport->host->peerCount) return 0;
  return ntohl(transport->host->peers[peer].address.host);
}

std::string NetPeerAddressText(NetTransport* transport, uint32_t peer) {
  in_addr address{};
  address.s_addr = htonl(NetPeerAddress(transport, peer));
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

void DisconnectNet(NetTransport* transport, uint32_t peer) {
  if (ENetPeer* at = PeerAt(transport, peer)) enet_peer_disconnect_later(at, 0);
}

void DropNet(NetTransport* transport, uint32_t peer) {
  // Checks only the slot's range, so a peer that is still connecting or closing can be dropped
  // too.
  if (transport == nullptr || peer >= transport->host->peerCount) return;
  enet_peer_reset(&transport->host->peers[peer]);
}

void CloseNet(NetTransport* transport) {
  if (transport == nullptr) return;
  // A last word to each peer, so that it hears of the end now rather than after its timeout.
  for (size_t i = 0; i < transport->host->peerCount; ++i) {
    ENetPeer* peer = &transport->host->peers[i];
    if (peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(peer, 0);
  }
  // Flushing needs the socket, and destroying the host frees its peers, so the wrapper goes last.
  enet_host_flush(transport->host);
  enet_host_destroy(transport->host);
  delete transport;
}

// Takes the first IPv4 interface that is up and not loopback; with several, the system's order
// decides.
std::string ThisMachineAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "127.0.0.1";
  std::string found = "127.0.0.1";
  for (ifaddrs* at = list; at != nullptr; at = at->ifa_next) {
    // An interface may have no address at all, so null is tested before the family is read.
    if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_INET) continue;
    if ((at->ifa_flags & IFF_UP) == 0 || (at->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr, text,
              sizeof text);
    found = text;
    break;
  }
  freeifaddrs(list);
  return found;
}

// "box:4000" gives "box" and 4000; "box" alone gets the default port. On false, port is unchanged
// but host may already be overwritten.
bool SplitNetAddress(const std::string& text, std::string& host, uint16_t& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    host = text;
    port = defaultNetPort;
    return !host.empty();
  }
  host = text.substr(0, colon);
  const std::string digits = text.substr(colon + 1);
  // Five digits at most keep value to 99999, so it cannot overflow; "00080" passes as 80 but
  // "000080" does not.
  if (host.empty() || digits.empty() || digits.size() > 5) return false;
  unsigned long value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}
