// A picture of the host's screen as it crosses the network: the difference from a picture
// the guest already has (or the whole picture), palette included, compressed with zstd.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/screen.h"

// The same layout as the screen model and the display's handed frame, so copies are plain.
struct NetPicture {
  std::array<uint8_t, screenBytes> pixels{};
  std::array<std::array<uint8_t, 3>, 256> palette{};  // 6-bit components, 0..63
  bool graphics = false;
};

// The difference of `now` from `base` (a whole picture when base is null), compressed.
void EncodePictureDelta(const NetPicture* base, const NetPicture& now, std::vector<uint8_t>& out);

// Rebuilds a picture from its base (null for a whole picture) and the bytes. False on
// anything malformed: wrong size, damaged compression, a palette component above 63.
bool DecodePictureDelta(const NetPicture* base, std::span<const uint8_t> bytes, NetPicture& out);
