// The queue between the display thread, which turns key presses into keys, and the game's
// polls: keys come out once each, in the order they were typed, also while both threads run,
// and a flood keeps only its newest keys.
#include "hosts/window/input/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

void Drain() {
  std::string key;
  while (TakeQueuedKey(key)) {
  }
}

TEST(KeyQueueTest, KeysTypedBetweenPollsComeOutInOrder) {
  Drain();
  const std::vector<std::string> typed = {"a", std::string("\0H", 2), "\r", "a", "\x1b"};
  for (const std::string& key : typed) QueueKey(key);
  std::vector<std::string> polled;
  std::string key;
  while (TakeQueuedKey(key)) polled.push_back(key);
  EXPECT_EQ(polled, typed);
  EXPECT_FALSE(TakeQueuedKey(key));
}

TEST(KeyQueueTest, KeysQueuedByAnotherThreadKeepTheirOrder) {
  Drain();
  // Faster than any poll keeps up with, so the queue drops the oldest now and then: what
  // comes out is in order, each key at most once, and always ends with the last typed.
  constexpr int keyCount = 20000;
  std::thread display([] {
    for (int i = 0; i < keyCount; ++i) QueueKey(std::to_string(i));
  });
  int last = -1;
  int outOfOrder = 0;
  std::string key;
  while (last < keyCount - 1) {
    if (!TakeQueuedKey(key)) continue;
    const int taken = std::stoi(key);
    outOfOrder += taken > last ? 0 : 1;
    last = taken;
  }
  display.join();
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_FALSE(TakeQueuedKey(key));
}

TEST(KeyQueueTest, AFloodKeepsOnlyItsNewestKeysAndTheEscapeBehindIt) {
  Drain();
  for (int i = 0; i < 2000; ++i) QueueKey(std::to_string(i));
  QueueKey("\x1b");
  std::vector<std::string> polled;
  std::string key;
  while (TakeQueuedKey(key)) polled.push_back(key);
  ASSERT_EQ(polled.size(), keyQueueCapacity);
  EXPECT_EQ(polled.back(), "\x1b");
  // The keys kept are the newest of the flood, still in the order they were typed.
  for (size_t i = 0; i + 1 < polled.size(); ++i) {
    EXPECT_EQ(polled[i], std::to_string(2000 - keyQueueCapacity + 1 + i));
  }
}

}  // namespace
