// The guest's jitter buffer for the host's FM register writes.
#include "hosts/window/net/guest_sound.h"

#include <algorithm>

namespace {

// The key-on bit of the nine channels' block and frequency registers.
constexpr uint8_t firstKeyOnReg = 0xB0;
constexpr uint8_t lastKeyOnReg = 0xB8;
constexpr uint8_t keyOnBit = 0x20;
// A write later than this for its place belongs to a backlog: it sets the chip's state but
// starts no note, so a stream catching up is not heard as every note at once.
constexpr int64_t backlogNs = 150'000'000;

bool IsKeyOnReg(uint8_t reg) {
  return reg >= firstKeyOnReg && reg <= lastKeyOnReg;
}

}  // namespace

void FollowRoundTrip(GuestSound& sound, uint32_t roundTripMs) {
  // A lost packet comes again about two round trips after it was first sent.
  const int64_t wanted = 2 * static_cast<int64_t>(roundTripMs) * 1'000'000 + 40'000'000;
  sound.jitterNs = std::clamp(wanted, sound.jitterNs, guestLongestJitterNs);
}

void NoteHostHeard(GuestSound& sound, int64_t localNowNs) {
  sound.lastHeardNs = localNowNs;
}

void TakeHostFmWrites(GuestSound& sound, std::span<const FmRegisterWrite> writes,
                      int64_t localNowNs) {
  NoteHostHeard(sound, localNowNs);
  if (writes.empty()) return;
  // At the start, and after a stall, the stream is anchored on the newest write, rather than
  // played behind for good: what came before it is a backlog, played at once without its
  // key-ons.
  const bool anchoring = !sound.anchored || sound.stalled;
  if (anchoring) {
    sound.offsetNs = localNowNs - writes.back().timeNs;
    sound.anchored = true;
    sound.stalled = false;
  }
  for (const FmRegisterWrite& write : writes) {
    // The quickest arrival is the one least delayed by the network: the others wait for its
    // place.
    sound.offsetNs = std::min(sound.offsetNs, localNowNs - write.timeNs);
    FmRegisterWrite local = write;
    local.timeNs = write.timeNs + sound.offsetNs + sound.jitterNs;
    if (local.timeNs < localNowNs) {
      // A backlog is late by its nature; a write late on a running stream means too little room.
      if (!anchoring) {
        ++sound.lateWrites;
        sound.jitterNs = std::min(guestLongestJitterNs, sound.jitterNs + guestJitterGrowthNs);
      }
      if (localNowNs - local.timeNs > backlogNs && IsKeyOnReg(local.reg)) {
        local.value = static_cast<uint8_t>(local.value & ~keyOnBit);
      }
      local.timeNs = localNowNs;
    }
    // Never before the one ahead of it: the chip takes them in order.
    if (!sound.pending.empty()) local.timeNs = std::max(local.timeNs, sound.pending.back().timeNs);
    if (sound.pending.size() >= guestPendingLimit) {
      sound.values[sound.pending.front().reg] = sound.pending.front().value;
      sound.pending.pop_front();
    }
    sound.pending.push_back(local);
  }
}

void ReleaseDueFmWrites(GuestSound& sound, int64_t localNowNs, int64_t aheadNs,
                        std::vector<FmRegisterWrite>& due) {
  due.clear();
  while (!sound.pending.empty() && sound.pending.front().timeNs <= localNowNs + aheadNs) {
    const FmRegisterWrite write = sound.pending.front();
    sound.pending.pop_front();
    sound.values[write.reg] = write.value;
    due.push_back(write);
  }
  const bool quiet = localNowNs - sound.lastHeardNs > guestStallNs;
  if (!quiet || sound.stalled || !sound.anchored || !sound.pending.empty() || sound.hostPaused) {
    return;
  }
  sound.stalled = true;
  for (int reg = firstKeyOnReg; reg <= lastKeyOnReg; ++reg) {
    const auto value = static_cast<uint8_t>(sound.values[reg] & ~keyOnBit);
    sound.values[reg] = value;
    due.push_back(FmRegisterWrite{localNowNs, static_cast<uint8_t>(reg), value});
  }
}
