// Slowing down guesses at a join code: after a few wrong tries from one address, each answer
// to that address waits longer, so a code cannot be guessed at the network's speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int freeWrongTries = 3;
inline constexpr int64_t firstWrongTryWaitNs = 1'000'000'000;
inline constexpr int64_t longestWrongTryWaitNs = 30'000'000'000;
// An address forgotten after this long without a wrong try, and never more kept than this.
inline constexpr int64_t wrongTriesRememberedNs = 600'000'000'000;
inline constexpr size_t wrongTryAddresses = 1024;

struct WrongTries {
  struct Address {
    uint32_t address = 0;
    int count = 0;
    int64_t lastNs = 0;
    int64_t allowedAtNs = 0;
  };
  std::vector<Address> addresses;
};

void NoteWrongTry(WrongTries& tries, uint32_t address, int64_t nowNs);

// A right code from the address: it starts afresh.
void NoteRightTry(WrongTries& tries, uint32_t address);

// When the address's next try may be answered (0: at once).
int64_t TryAllowedAt(const WrongTries& tries, uint32_t address);
