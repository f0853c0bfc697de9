// The guest's jitter buffer for the host's FM register writes: each write is played at the
// host's stamp moved by a steady offset, so the notes keep the host's spacing to the sample;
// a stalled stream lets its notes go rather than hold them, and a backlog starts no burst.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "fm/register_write.h"

// Room for the network's jitter before a write is late for its place, at the least; a link
// with a longer round trip gets room for a lost packet's resend (two round trips), and every
// late write widens it a little, up to the longest.
inline constexpr int64_t guestJitterNs = 60'000'000;
inline constexpr int64_t guestLongestJitterNs = 400'000'000;
inline constexpr int64_t guestJitterGrowthNs = 10'000'000;
// With nothing heard from the host for this long, the stream has stalled.
inline constexpr int64_t guestStallNs = 250'000'000;
// More writes waiting than this and the oldest are applied at once: memory stays bounded.
inline constexpr size_t guestPendingLimit = 8192;

struct GuestSound {
  bool anchored = false;
  int64_t offsetNs = 0;  // local steady time minus host stamp, at the quickest arrival seen
  int64_t jitterNs = guestJitterNs;  // only ever widened: narrowing would crowd the notes
  int64_t lastHeardNs = 0;
  bool stalled = false;
  bool hostPaused = false;
  std::deque<FmRegisterWrite> pending;  // stamped with local steady times, in order
  std::array<uint8_t, 256> values{};    // as last released to the chip
  uint64_t lateWrites = 0;              // writes that came after their place: underruns
};

// The link's mean round trip, as the transport measures it.
void FollowRoundTrip(GuestSound& sound, uint32_t roundTripMs);

// Anything at all came from the host at localNowNs.
void NoteHostHeard(GuestSound& sound, int64_t localNowNs);

// A batch of the host's writes, host-stamped, arrived at localNowNs.
void TakeHostFmWrites(GuestSound& sound, std::span<const FmRegisterWrite> writes,
                      int64_t localNowNs);

// The writes due before localNowNs + aheadNs, local-stamped, for the sound device's ring; and,
// once the host has gone quiet, key-offs that let every note fade on its own release.
void ReleaseDueFmWrites(GuestSound& sound, int64_t localNowNs, int64_t aheadNs,
                        std::vector<FmRegisterWrite>& due);
