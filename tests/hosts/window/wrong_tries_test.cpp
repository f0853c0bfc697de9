// Slowing down wrong codes: a few tries free, then each answer to that address waits twice as
// long up to a cap; a right code starts afresh; other addresses and memory are unaffected.
#include "hosts/window/net/wrong_tries.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t s = 1'000'000'000;
constexpr uint32_t guesser = 0x0A000002;
constexpr uint32_t other = 0x0A000003;

TEST(WrongTriesTest, WaitsGrowAfterTheFreeTriesUpToTheCap) {
  WrongTries tries;
  const int64_t now = 100 * s;
  for (int i = 1; i < freeWrongTries; ++i) {
    NoteWrongTry(tries, guesser, now);
    EXPECT_EQ(TryAllowedAt(tries, guesser), 0) << i;
  }
  const int64_t expected[] = {1 * s, 2 * s, 4 * s, 8 * s, 16 * s, 30 * s, 30 * s};
  for (const int64_t wait : expected) {
    NoteWrongTry(tries, guesser, now);
    EXPECT_EQ(TryAllowedAt(tries, guesser) - now, wait);
  }
  EXPECT_EQ(TryAllowedAt(tries, other), 0);
  NoteRightTry(tries, guesser);
  EXPECT_EQ(TryAllowedAt(tries, guesser), 0);
}

TEST(WrongTriesTest, AnAddressIsForgottenInTimeAndTheListStaysBounded) {
  WrongTries tries;
  for (int i = 0; i < freeWrongTries; ++i) NoteWrongTry(tries, guesser, 0);
  EXPECT_GT(TryAllowedAt(tries, guesser), 0);
  NoteWrongTry(tries, other, wrongTriesRememberedNs + s);
  EXPECT_EQ(TryAllowedAt(tries, guesser), 0);
  for (uint32_t address = 1; address <= 3 * wrongTryAddresses; ++address) {
    NoteWrongTry(tries, address, 2 * wrongTriesRememberedNs + address);
  }
  EXPECT_EQ(tries.addresses.size(), wrongTryAddresses);
}

}  // namespace
