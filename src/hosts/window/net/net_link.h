// One sealed connection of network play, host's or guest's: messages sealed and sent on their
// channel, received packets opened and decoded, and what each way carried, counted.
#pragma once

#include <cstdint>

#include "net/messages.h"
#include "net/session.h"
#include "net/transport.h"

struct NetLink {
  NetTransport* transport = nullptr;
  uint32_t peer = 0;
  NetSession session;
  uint64_t sentBytes = 0;
  uint64_t receivedBytes = 0;
  uint64_t undecodedPackets = 0;  // opened, but not a message: dropped as the forged ones are
};

// False when the peer is gone.
bool SendNetMessage(NetLink& link, NetChannel channel, const NetMessage& message);

// Plain bytes sent before the session is sealed: the handshake's.
bool SendNetHandshake(NetLink& link, std::span<const uint8_t> bytes);

// False, and counted, when the packet does not open or is not one well-formed message.
bool ReadNetMessage(NetLink& link, const NetEvent& event, NetMessage& message);

// Every packet dropped on this link: forged, replayed, damaged or malformed.
uint64_t DroppedNetPackets(const NetLink& link);
