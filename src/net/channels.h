// The three channels of the network stream, as the transport numbers them and the sealed
// packets count them.
#pragma once

#include <cstdint>

// Keys and control, reliable and in order; the FM register writes, reliable and in order on a
// channel of their own so a lost picture never holds them up; pictures, unreliable but
// sequenced, so a late one is dropped rather than shown after a newer.
enum class NetChannel : uint8_t { Control = 0, Sound = 1, Picture = 2 };
inline constexpr int netChannelCount = 3;
