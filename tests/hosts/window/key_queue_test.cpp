// The queue between the display thread, which turns key presses into keys, and the game's
// polls: keys come out once each, in the order they were typed, also while both threads run.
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
  constexpr int keyCount = 20000;
  std::thread display([] {
    for (int i = 0; i < keyCount; ++i) QueueKey(std::to_string(i));
  });
  int next = 0;
  int outOfOrder = 0;
  std::string key;
  while (next < keyCount) {
    if (!TakeQueuedKey(key)) continue;
    outOfOrder += key == std::to_string(next) ? 0 : 1;
    ++next;
  }
  display.join();
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_FALSE(TakeQueuedKey(key));
}

}  // namespace
