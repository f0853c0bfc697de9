// The handshake between host and guest and the sealed packets after it: a libsodium key
// exchange bound to the join code, then AEAD with a counter nonce per direction and channel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a code lets its holder do: play the left paddle, or watch.
enum class NetRole : uint8_t { Player = 1, Watcher = 2 };

// The three channels of the stream, as the transport numbers them. Control and Sound are
// reliable and ordered, Picture is unreliable: a newer picture replaces a lost one.
enum class NetChannel : uint8_t { Control = 0, Sound = 1, Picture = 2 };
inline constexpr int netChannelCount = 3;

inline constexpr int netKeyBytes = 32;
inline constexpr int netPublicKeyBytes = 32;
inline constexpr int netSecretKeyBytes = 32;
// What sealing adds to a packet: its counter and its authentication tag.
inline constexpr int netSealOverheadBytes = 8 + 16;

// One side's keys and counters once the handshake is done.
struct NetSession {
  std::array<uint8_t, netKeyBytes> sendKey{};
  std::array<uint8_t, netKeyBytes> receiveKey{};
  std::array<uint64_t, netChannelCount> nextSendCounter{};
  std::array<uint64_t, netChannelCount> nextReceiveCounter{};
  NetRole role = NetRole::Player;  // the guest's role, on both sides
  uint64_t droppedPackets = 0;     // packets that failed to open: forged, replayed, damaged
};

// The guest between its hello and the host's answer.
struct NetGuestHandshake {
  std::array<uint8_t, netPublicKeyBytes> publicKey{};
  std::array<uint8_t, netSecretKeyBytes> secretKey{};
  std::string code;  // normalized
};

// The host's two codes, normalized.
struct NetHostCodes {
  std::string player;
  std::string watcher;
};

enum class NetHandshakeResult : uint8_t {
  Accepted,         // the session is ready
  WrongCode,        // host: the hello proved no code of ours; guest: the host said so
  VersionMismatch,  // the other side speaks another version of the protocol
  Malformed,        // not a handshake packet, or its proof does not hold
};

// Guest: the hello for a code, which must already be normalized. It proves knowledge of the
// code without revealing it.
void MakeNetHello(const std::string& code, NetGuestHandshake& pending, std::vector<uint8_t>& hello);

// Host: checks a hello against both codes. Accepted: `welcome` holds the answer to send and
// `session` is ready, its role the one the code grants. WrongCode or VersionMismatch:
// `welcome` holds the refusal to send (it carries nothing of the game). Malformed: send nothing.
NetHandshakeResult AnswerNetHello(const NetHostCodes& codes, std::span<const uint8_t> hello,
                                  std::vector<uint8_t>& welcome, NetSession& session);

// Guest: reads the host's answer. Accepted only when the welcome proves the host knows the
// code too, so that nobody can pose as the host without it.
NetHandshakeResult FinishNetHandshake(NetGuestHandshake& pending, std::span<const uint8_t> welcome,
                                      NetSession& session);

// Seals a packet for its channel with the next send counter.
void SealNetPacket(NetSession& session, NetChannel channel, std::span<const uint8_t> plain,
                   std::vector<uint8_t>& sealed);

// Opens a packet from the other side. False (and droppedPackets counted) when it was forged,
// changed, cut short, or replayed: on Control and Sound only the very next counter opens, on
// Picture any counter above the last one opened.
bool OpenNetPacket(NetSession& session, NetChannel channel, std::span<const uint8_t> sealed,
                   std::vector<uint8_t>& plain);
