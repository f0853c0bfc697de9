// One sealed connection of network play.
#include "hosts/window/net/net_link.h"

#include <vector>

// Carries messages through encoding and sealing to one peer and back again, while handshake bytes
// skip both steps.
bool SendNetMessage(NetLink& link, NetChannel channel, const NetMessage& message) {
  std::vector<uint8_t> plain;
  EncodeNetMessage(message, plain);
  std::vector<uint8_t> sealed;
  SealNetPacket(link.session, channel, plain, sealed);
  // Counted before sending, so a failed send still adds its sealed size.
  link.sentBytes += sealed.size();
  return SendNet(link.transport, link.peer, channel, sealed);
}

bool SendNetHandshake(NetLink& link, std::span<const uint8_t> bytes) {
  link.sentBytes += bytes.size();
  return SendNet(link.transport, link.peer, NetChannel::Control, bytes);
}

bool ReadNetMessage(NetLink& link, const NetEvent& event, NetMessage& message) {
  // Counted before opening, so packets dropped below are included.
  link.receivedBytes += event.bytes.size();
  std::vector<uint8_t> plain;
  if (!OpenNetPacket(link.session, event.channel, event.bytes, plain)) return false;
  if (!DecodeNetMessage(plain, message)) {
    ++link.undecodedPackets;
    return false;
  }
  return true;
}

// ForgetPeer adds this sum to the host's totals before it clears the link.
uint64_t DroppedNetPackets(const NetLink& link) {
  return link.session.droppedPackets + link.undecodedPackets;
}
