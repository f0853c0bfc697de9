// What host and guest say to each other once the session is sealed, and how each message is
// written in bytes. Decoding trusts nothing: every count and length is checked and bounded.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fm/register_write.h"

enum class NetMessageKind : uint8_t {
  Keys = 1,         // guest to host: key strings as PollKey gives them ("\r", "\0H", "w")
                    // and how many keys were sent before them
  SeatTaken = 2,    // host to guest: another player holds the seat; the host then hangs up
  HostPaused = 3,   // host to guests: the game is paused for everyone
  HostResumed = 4,  // host to guests: the game goes on
  Bye = 5,          // either way: leaving on purpose
  PictureAck = 6,   // guest to host: pictures received up to `sequence`
  KeepAlive = 7,    // either way: nothing to say, still here
  FmWrites = 8,     // host to guests: register writes with their host stamps, in order
  Picture = 9,      // host to guests: a picture, as a difference from an earlier one or whole
  Text = 10,        // host to guests: text the game wrote on the text screen
};

// The bounds a decoder holds every message to, so nothing a peer sends grows memory.
inline constexpr size_t netMaxKeysPerMessage = 64;
inline constexpr size_t netMaxFmWritesPerMessage = 4096;
inline constexpr size_t netMaxPicturePayloadBytes = 160 * 1024;
inline constexpr size_t netMaxTextBytes = 4096;
inline constexpr uint32_t netNoBaseSequence = 0xFFFFFFFFu;

// One message; only the fields of its kind are written and read.
struct NetMessage {
  NetMessageKind kind = NetMessageKind::KeepAlive;
  std::vector<std::string> keys;          // Keys: each one or two characters
  std::vector<FmRegisterWrite> fmWrites;  // FmWrites: stamps never decrease
  uint32_t sequence = 0;  // Picture: its number; PictureAck: the last received; Keys: the keys
                          // sent before these, so that a copy sent twice is taken once
  uint32_t baseSequence = netNoBaseSequence;  // Picture: what it differs from, or none
  int64_t timeNs = 0;            // Picture: the host's steady clock when it copied the screen
  std::vector<uint8_t> payload;  // Picture: EncodePictureDelta's bytes
  std::string text;              // Text
};

void EncodeNetMessage(const NetMessage& message, std::vector<uint8_t>& out);

// False on anything that is not exactly one well-formed message within the bounds above.
bool DecodeNetMessage(std::span<const uint8_t> bytes, NetMessage& message);
