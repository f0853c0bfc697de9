/*
 * Turns a NetMessage into one kind byte followed by that kind's fields, low byte first, and back
 * again. The encoder appends fields without checking limits; the decoder enforces them. Decoding
 * runs through a Cursor whose failure is sticky, so several reads can be made in a row and tested
 * once before their values are used. A message has no overall length field, so the caller must
 * pass exactly its bytes.
 */
#include "net/messages.h"

#include <limits>

namespace {
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Stamps a few microseconds apart take one or two bytes this way instead of eight.
void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
  // Seven bits go out at a time, lowest first, with the top bit set while more follow: 300 becomes
  // 0xAC 0x02.
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// A reader that fails for good at the first read past the end.
struct Cursor {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ok = true;
  size_t Left() const { return bytes.size() - at; }
  bool Need(size_t n) {
    // Comparing with what is left, instead of adding n to at, cannot overflow, since at never
    // passes the end.
    if (!ok || Left() < n) ok = false;
    return ok;
  }
  uint8_t U8() { return Need(1) ? bytes[at++] : 0; }
  uint64_t Little(int n) {
    if (!Need(n)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
    at += n;
    return v;
  }
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = U8();
      if (!ok) return 0;
      // Nine bytes fill 63 bits, so the tenth has room for a single bit and may only be 0 or 1.
      if (shift == 63 && b > 1) break;  // more than 64 bits
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
    ok = false;
    return 0;
  }
};

bool ValidKey(const std::string& key) {
  // One character must not be zero; two must begin with zero, the form of keys such as "\0H".
  if (key.size() == 1) return key[0] != '\0';
  return key.size() == 2 && key[0] == '\0';
}

bool DecodeKeys(Cursor& in, NetMessage& message) {
  message.sequence = static_cast<uint32_t>(in.Little(4));
  const size_t count = in.U8();
  if (!in.ok || count == 0 || count > netMaxKeysPerMessage) return false;
  for (size_t i = 0; i < count; ++i) {
    const size_t length = in.U8();
    if (!in.Need(length)) return false;
    std::string key(reinterpret_cast<const char*>(in.bytes.data() + in.at), length);
    in.at += length;
    if (!ValidKey(key)) return false;
    message.keys.push_back(std::move(key));
  }
  return true;
}

bool DecodeFmWrites(Cursor& in, NetMessage& message) {
  const size_t count = in.Little(2);
  int64_t timeNs = static_cast<int64_t>(in.Little(8));
  // stamps count from the host's start, so none is below zero
  if (!in.ok || count == 0 || count > netMaxFmWritesPerMessage || timeNs < 0) return false;
  // each write takes at least three bytes: refuse a count the message cannot hold
  if (in.Left() < count * 3) return false;
  message.fmWrites.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t step = in.Varint();
    // The step is measured against the room left below the largest int64_t, so the addition after
    // it cannot overflow.
    if (!in.ok || step > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - timeNs))
      return false;
    timeNs += static_cast<int64_t>(step);
    FmRegisterWrite write;
    write.timeNs = timeNs;
    write.reg = in.U8();
    write.value = in.U8();
    if (!in.ok) return false;
    message.fmWrites.push_back(write);
  }
  return true;
}
}  // namespace

void EncodeNetMessage(const NetMessage& message, std::vector<uint8_t>& out) {
  out.clear();
  out.push_back(static_cast<uint8_t>(message.kind));
  switch (message.kind) {
    case NetMessageKind::Keys:
      PutU32(out, message.sequence);
      // The count and each key's length take one byte, and DecodeKeys refuses an empty list or
      // more than 64 keys.
      out.push_back(static_cast<uint8_t>(message.keys.size()));
      for (const std::string& key : message.keys) {
        out.push_back(static_cast<uint8_t>(key.size()));
        out.insert(out.end(), key.begin(), key.end());
      }
      break;
    case NetMessageKind::PictureAck:
      PutU32(out, message.sequence);
      break;
    case NetMessageKind::FmWrites: {
      PutU16(out, static_cast<uint16_t>(message.fmWrites.size()));
      // The first stamp is written in full and each write then carries its distance from the one
      // before: stamps 1000 and 1300 give 1000, then steps 0 and 300. A stamp lower than its
      // predecessor would wrap to a huge step, which DecodeFmWrites refuses.
      int64_t lastNs = message.fmWrites.empty() ? 0 : message.fmWrites.front().timeNs;
      PutU64(out, static_cast<uint64_t>(lastNs));
      for (const FmRegisterWrite& write : message.fmWrites) {
        PutVarint(out, static_cast<uint64_t>(write.timeNs - lastNs));
        lastNs = write.timeNs;
        out.push_back(write.reg);
        out.push_back(write.value);
      }
      break;
    }
    case NetMessageKind::Picture:
      PutU32(out, message.sequence);
      PutU32(out, message.baseSequence);
      PutU64(out, static_cast<uint64_t>(message.timeNs));
      // The payload carries no length and runs to the end of the message, so it has to come last.
      out.insert(out.end(), message.payload.begin(), message.payload.end());
      break;
    case NetMessageKind::Text:
      out.insert(out.end(), message.text.begin(), message.text.end());
      break;
    case NetMessageKind::SeatTaken:
    case NetMessageKind::HostPaused:
    case NetMessageKind::HostResumed:
    case NetMessageKind::Bye:
    case NetMessageKind::KeepAlive:
      break;
  }
}

bool DecodeNetMessage(std::span<const uint8_t> bytes, NetMessage& message) {
  // Clears whatever an earlier decode left, since DecodeKeys and DecodeFmWrites append to their
  // lists.
  message = NetMessage{};
  Cursor in{bytes};
  const uint8_t kind = in.U8();
  if (!in.ok) return false;
  // Any byte value may be cast here because the enum's underlying type is fixed; unknown kinds end
  // in the default case.
  message.kind = static_cast<NetMessageKind>(kind);
  switch (message.kind) {
    case NetMessageKind::Keys:
      if (!DecodeKeys(in, message)) return false;
      break;
    case NetMessageKind::PictureAck:
      message.sequence = static_cast<uint32_t>(in.Little(4));
      break;
    case NetMessageKind::FmWrites:
      if (!DecodeFmWrites(in, message)) return false;
      break;
    case NetMessageKind::Picture:
      message.sequence = static_cast<uint32_t>(in.Little(4));
      message.baseSequence = static_cast<uint32_t>(in.Little(4));
      message.timeNs = static_cast<int64_t>(in.Little(8));
      if (!in.ok || message.timeNs < 0) return false;
      if (in.Left() == 0 || in.Left() > netMaxPicturePayloadBytes) return false;
      message.payload.assign(bytes.begin() + in.at, bytes.end());
      in.at = bytes.size();
      break;
    case NetMessageKind::Text:
      if (in.Left() > netMaxTextBytes) return false;
      message.text.assign(reinterpret_cast<const char*>(bytes.data() + in.at), in.Left());
      in.at = bytes.size();
      break;
    case NetMessageKind::SeatTaken:
    case NetMessageKind::HostPaused:
    case NetMessageKind::HostResumed:
    case NetMessageKind::Bye:
    case NetMessageKind::KeepAlive:
      break;
    default:
      return false;
  }
  // Catches both short and overlong messages: a PictureAck is exactly 5 bytes, so 4 fail through
  // ok and 6 through Left.
  return in.ok && in.Left() == 0;
}
