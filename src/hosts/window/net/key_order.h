// The player's keys come twice: on the reliable channel, and as a copy on the unreliable one,
// so that a lost packet costs no wait for its resend. This puts the two back into one stream
// in which each key comes once and in the order typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Messages that arrived ahead of a missing one wait, at most this many; past that, a copy is
// dropped and its keys come on the reliable channel, which loses nothing.
inline constexpr size_t keyOrderHeldMessages = 32;

struct HeldKeys {
  uint32_t firstKey = 0;
  std::vector<std::string> keys;
};

struct KeyOrder {
  uint32_t nextKey = 0;  // the keys taken so far, counted as the guest counts them
  std::vector<HeldKeys> held;
};

// Takes one Keys message whose first key is the guest's `firstKey`-th; appends to `ready` the
// keys that may now go to the game, in order. `reliable`: it came on the ordered channel.
void TakeOrderedKeys(KeyOrder& order, uint32_t firstKey, const std::vector<std::string>& keys,
                     bool reliable, std::vector<std::string>& ready);
