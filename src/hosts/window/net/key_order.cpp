// The player's keys from two channels, each taken once and in order.
#include "hosts/window/net/key_order.h"

namespace {
// Counts wrap; a message within half the range behind the next key is an old one.
int32_t Ahead(uint32_t firstKey, uint32_t nextKey) {
  return static_cast<int32_t>(firstKey - nextKey);
}

// Takes the keys of a message that starts at or before the next key, skipping those taken.
void TakeFrom(KeyOrder& order, uint32_t firstKey, const std::vector<std::string>& keys,
              std::vector<std::string>& ready) {
  const size_t taken = static_cast<uint32_t>(-Ahead(firstKey, order.nextKey));
  if (taken >= keys.size()) return;
  ready.insert(ready.end(), keys.begin() + static_cast<std::ptrdiff_t>(taken), keys.end());
  order.nextKey += static_cast<uint32_t>(keys.size() - taken);
}

void TakeHeld(KeyOrder& order, std::vector<std::string>& ready) {
  for (bool took = true; took;) {
    took = false;
    for (size_t i = 0; i < order.held.size(); ++i) {
      if (Ahead(order.held[i].firstKey, order.nextKey) > 0) continue;
      TakeFrom(order, order.held[i].firstKey, order.held[i].keys, ready);
      order.held.erase(order.held.begin() + static_cast<std::ptrdiff_t>(i));
      took = true;
      break;
    }
  }
}
}  // namespace

void TakeOrderedKeys(KeyOrder& order, uint32_t firstKey, const std::vector<std::string>& keys,
                     bool reliable, std::vector<std::string>& ready) {
  if (Ahead(firstKey, order.nextKey) > 0) {
    if (!reliable) {
      for (const HeldKeys& waiting : order.held) {
        if (waiting.firstKey == firstKey) return;
      }
      if (order.held.size() < keyOrderHeldMessages) order.held.push_back({firstKey, keys});
      return;
    }
    // The reliable channel loses and reorders nothing, so keys it passed over were never
    // sent; waiting for them would stop the player's keys for good.
    order.nextKey = firstKey;
  }
  TakeFrom(order, firstKey, keys, ready);
  TakeHeld(order, ready);
}
