// The network's transport: datagrams to and from peers on three channels, over ENet (IPv4).
// Nothing else knows ENet, so an IPv6-capable transport replaces this one file and its header.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/session.h"  // NetChannel

inline constexpr uint16_t defaultNetPort = 27960;

// Nothing larger is taken from a peer: a picture, whole and compressed, is far smaller.
inline constexpr size_t largestNetPacketBytes = 256 * 1024;

struct NetTransport;

enum class NetEventKind : uint8_t { None, Connected, Disconnected, Received };

struct NetEvent {
  NetEventKind kind = NetEventKind::None;
  uint32_t peer = 0;  // the peer's slot, the same from its Connected to its Disconnected
  NetChannel channel = NetChannel::Control;
  std::vector<uint8_t> bytes;  // Received only
};

// Listens on every IPv4 address at port for up to peerLimit peers; nullptr (error says why)
// when it cannot.
NetTransport* ListenNet(uint16_t port, int peerLimit, std::string& error);
// The port listened on: the one asked for, or the one the system chose for port 0.
uint16_t NetListenPort(NetTransport* transport);

// Starts connecting to host (a name or a dotted address) at port; the Connected event says
// when it has. nullptr (error says why) when the name does not resolve.
NetTransport* ConnectNet(const std::string& host, uint16_t port, std::string& error);

// Sends what is queued and waits up to timeoutMs for one event; false when none came.
bool ServiceNet(NetTransport* transport, int timeoutMs, NetEvent& event);

// Queues a packet for the peer; sent at the next ServiceNet. False when the peer is gone.
bool SendNet(NetTransport* transport, uint32_t peer, NetChannel channel,
             std::span<const uint8_t> bytes);

// Bytes sent to the peer but not yet acknowledged: a peer that falls this far behind is sent
// nothing more that can wait.
uint32_t NetBytesInFlight(NetTransport* transport, uint32_t peer);

// Packets queued for the peer and not yet acknowledged or sent: how far it has fallen
// behind. Counted one by one, so asked a few times a second at most.
size_t NetQueuedPackets(NetTransport* transport, uint32_t peer);

// The peer's mean round trip, in milliseconds.
uint32_t NetRoundTripMs(NetTransport* transport, uint32_t peer);

// The peer's IPv4 address as a number (for slowing down repeated tries from one address),
// and as text.
uint32_t NetPeerAddress(NetTransport* transport, uint32_t peer);
std::string NetPeerAddressText(NetTransport* transport, uint32_t peer);

// Ends the connection once what is queued has gone; a Disconnected event follows.
void DisconnectNet(NetTransport* transport, uint32_t peer);
// Forgets the peer at once, telling it with one datagram; no event follows.
void DropNet(NetTransport* transport, uint32_t peer);

// Sends what is still queued and closes the socket.
void CloseNet(NetTransport* transport);

// This machine's IPv4 address as others on its network would reach it, for telling a guest
// where to join; "127.0.0.1" when it has no other.
std::string ThisMachineAddress();

// "HOST[:PORT]" into its parts; false when the port is not a number from 1 to 65535.
bool SplitNetAddress(const std::string& text, std::string& host, uint16_t& port);
