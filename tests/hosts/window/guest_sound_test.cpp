// The guest's jitter buffer: the host's spacing kept to the nanosecond, late writes placed at
// once and counted, a stall letting every note go, a backlog starting no notes, memory bounded.
#include "hosts/window/net/guest_sound.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t ms = 1'000'000;
constexpr int64_t start = 1'000'000 * ms;  // the guest's steady clock, anywhere

std::vector<FmRegisterWrite> Due(GuestSound& sound, int64_t now, int64_t ahead = 0) {
  std::vector<FmRegisterWrite> due;
  ReleaseDueFmWrites(sound, now, ahead, due);
  return due;
}

TEST(GuestSoundTest, KeepsTheHostsSpacingBehindTheJitterRoom) {
  const std::vector<FmRegisterWrite> batch{
      {500 * ms, 0xA0, 1}, {510 * ms, 0xB0, 0x31}, {527 * ms, 0x40, 7}};
  GuestSound again;
  TakeHostFmWrites(again, std::span(batch).first(1), start);
  TakeHostFmWrites(again, std::span(batch).subspan(1), start + 27 * ms);
  EXPECT_TRUE(Due(again, start + guestJitterNs - 1).empty());
  const auto due = Due(again, start + 27 * ms + guestJitterNs);
  // The first anchored the stream; the others came no later than its spacing.
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(due[2].timeNs - due[1].timeNs, 17 * ms);
  EXPECT_EQ(due[1].timeNs - due[0].timeNs, 10 * ms);
  EXPECT_EQ(due[0].timeNs, start + guestJitterNs);
  EXPECT_EQ(again.lateWrites, 0u);
}

TEST(GuestSoundTest, AWriteDelayedWithinTheRoomKeepsItsPlace) {
  GuestSound sound;
  TakeHostFmWrites(sound, std::vector<FmRegisterWrite>{{0, 0xA0, 1}}, start);
  // 40 ms late on the network, inside the 60 ms room.
  TakeHostFmWrites(sound, std::vector<FmRegisterWrite>{{100 * ms, 0xA1, 2}}, start + 140 * ms);
  const auto due = Due(sound, start + 200 * ms);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[1].timeNs, start + 100 * ms + guestJitterNs);
  EXPECT_EQ(sound.lateWrites, 0u);
}

TEST(GuestSoundTest, AWriteLaterThanTheRoomGoesAtOnceAndCounts) {
  GuestSound sound;
  TakeHostFmWrites(sound, std::vector<FmRegisterWrite>{{0, 0xA0, 1}}, start);
  const int64_t arrived = start + 100 * ms + guestJitterNs + 30 * ms;
  TakeHostFmWrites(sound, std::vector<FmRegisterWrite>{{100 * ms, 0xB0, 0x31}}, arrived);
  const auto due = Due(sound, arrived);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[1].timeNs, arrived);
  EXPECT_EQ(due[1].value, 0x31);  // a little late still starts its note
  EXPECT_EQ(sound.lateWrites, 1u);
}

TEST(GuestSoundTest, AStallLetsEveryNoteGoOnceAndABacklogStartsNone) {
  GuestSound sound;
  TakeHostFmWrites(sound, std::vector<FmRegisterWrite>{{0, 0xB3, 0x32}}, start);
  Due(sound, start + guestJitterNs);
  EXPECT_TRUE(Due(sound, start + guestStallNs).empty());
  const int64_t quiet = start + guestJitterNs + guestStallNs + ms;
  const auto offs = Due(sound, quiet);
  ASSERT_EQ(offs.size(), 9u);
  for (const FmRegisterWrite& write : offs) {
    EXPECT_GE(write.reg, 0xB0);
    EXPECT_LE(write.reg, 0xB8);
    EXPECT_EQ(write.value & 0x20, 0) << int(write.reg);
  }
  EXPECT_EQ(offs[3].value, 0x12);  // the block and frequency kept, only the key let go
  EXPECT_TRUE(Due(sound, quiet + 100 * ms).empty());
  // The network comes back with a second of writes at once.
  const int64_t back = quiet + 2000 * ms;
  std::vector<FmRegisterWrite> backlog;
  for (int i = 0; i < 10; ++i) backlog.push_back({(100 + 100 * i) * ms, 0xB1, 0x25});
  backlog.push_back({1100 * ms, 0xB2, 0x26});
  TakeHostFmWrites(sound, backlog, back);
  const auto due = Due(sound, back + guestJitterNs);
  ASSERT_EQ(due.size(), backlog.size());
  // Those more than 150 ms behind their place start no note; those less still do.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(due[i].value, 0x05) << i;
  EXPECT_EQ(due[8].value, 0x25);
  EXPECT_EQ(due[9].value, 0x25);
  EXPECT_EQ(due.back().value, 0x26);  // the newest plays as written, in its place
  EXPECT_EQ(due.back().timeNs, back + guestJitterNs);
}

TEST(GuestSoundTest, TheRoomWidensForALongRoundTripAndForLateWritesButNeverNarrows) {
  GuestSound sound;
  FollowRoundTrip(sound, 5);
  EXPECT_EQ(sound.jitterNs, guestJitterNs);
  FollowRoundTrip(sound, 90);  // two round trips for a resend, and a margin
  EXPECT_EQ(sound.jitterNs, 220 * ms);
  FollowRoundTrip(sound, 20);
  EXPECT_EQ(sound.jitterNs, 220 * ms);
  TakeHostFmWrites(sound, std::vector<FmRegisterWrite>{{0, 0xA0, 1}}, start);
  TakeHostFmWrites(sound, std::vector<FmRegisterWrite>{{10 * ms, 0xA0, 2}}, start + 300 * ms);
  EXPECT_EQ(sound.jitterNs, 220 * ms + guestJitterGrowthNs);
  FollowRoundTrip(sound, 5000);
  EXPECT_EQ(sound.jitterNs, guestLongestJitterNs);
}

TEST(GuestSoundTest, APausedHostIsNoStall) {
  GuestSound sound;
  TakeHostFmWrites(sound, std::vector<FmRegisterWrite>{{0, 0xB0, 0x32}}, start);
  sound.hostPaused = true;
  Due(sound, start + guestJitterNs);
  EXPECT_TRUE(Due(sound, start + 10 * guestStallNs).empty());
}

TEST(GuestSoundTest, WaitingWritesStayBounded) {
  GuestSound sound;
  std::vector<FmRegisterWrite> flood(guestPendingLimit + 100, FmRegisterWrite{0, 0x40, 1});
  TakeHostFmWrites(sound, flood, start);
  EXPECT_EQ(sound.pending.size(), guestPendingLimit);
}

}  // namespace
