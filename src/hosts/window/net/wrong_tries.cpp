// Slowing down guesses at a join code, address by address.
#include "hosts/window/net/wrong_tries.h"

#include <algorithm>

void NoteWrongTry(WrongTries& tries, uint32_t address, int64_t nowNs) {
  auto& list = tries.addresses;
  std::erase_if(list, [nowNs](const WrongTries::Address& entry) {
    return nowNs - entry.lastNs > wrongTriesRememberedNs;
  });
  auto found = std::find_if(list.begin(), list.end(), [address](const WrongTries::Address& entry) {
    return entry.address == address;
  });
  if (found == list.end()) {
    if (list.size() >= wrongTryAddresses) {
      list.erase(std::min_element(list.begin(), list.end(),
                                  [](const WrongTries::Address& a, const WrongTries::Address& b) {
                                    return a.lastNs < b.lastNs;
                                  }));
    }
    list.push_back(WrongTries::Address{address, 0, nowNs, 0});
    found = list.end() - 1;
  }
  ++found->count;
  found->lastNs = nowNs;
  if (found->count < freeWrongTries) return;
  // Doubling from the first wait on: the fourth try waits a second, the tenth two minutes'
  // worth were it not for the cap.
  int64_t wait = firstWrongTryWaitNs;
  for (int i = freeWrongTries; i < found->count && wait < longestWrongTryWaitNs; ++i) wait *= 2;
  found->allowedAtNs = nowNs + std::min(wait, longestWrongTryWaitNs);
}

void NoteRightTry(WrongTries& tries, uint32_t address) {
  std::erase_if(tries.addresses,
                [address](const WrongTries::Address& entry) { return entry.address == address; });
}

int64_t TryAllowedAt(const WrongTries& tries, uint32_t address) {
  for (const WrongTries::Address& entry : tries.addresses) {
    if (entry.address == address) return entry.allowedAtNs;
  }
  return 0;
}
