// The player's keys from the reliable channel and from their copies on the unreliable one:
// each key reaches the game once and in the order typed, whichever copy comes first.
#include "hosts/window/net/key_order.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace {

// One message as it arrives: the guest's count of keys before it, its keys (one character
// each here), its channel, and the keys the game should get from it.
struct Arrival {
  uint32_t firstKey;
  std::string keys;
  bool reliable;
  std::string released;
};

struct OrderCase {
  const char* name;
  uint32_t startKey;
  std::vector<Arrival> arrivals;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<std::string> Split(const std::string& keys) {
  std::vector<std::string> out;
  for (char key : keys) out.push_back(std::string(1, key));
  return out;
}

// More copies ahead of a missing message than may wait: the ones past the bound are dropped,
// and their reliable messages bring those keys in order.
OrderCase BoundCase() {
  OrderCase c{"past the bound, the reliable channel brings the rest", 0, {}};
  const std::string keys = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";  // 40 > the bound
  for (uint32_t i = 1; i < keys.size(); ++i)
    c.arrivals.push_back({i, keys.substr(i, 1), false, ""});
  c.arrivals.push_back({0, "a", true, keys.substr(0, 1 + keyOrderHeldMessages)});
  for (uint32_t i = 1; i < keys.size(); ++i) {
    const bool held = i <= keyOrderHeldMessages;
    c.arrivals.push_back({i, keys.substr(i, 1), true, held ? "" : keys.substr(i, 1)});
  }
  return c;
}

class KeyOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(KeyOrderTest, EachKeyOnceInOrder) {
  const OrderCase& c = GetParam();
  KeyOrder order;
  order.nextKey = c.startKey;
  for (size_t i = 0; i < c.arrivals.size(); ++i) {
    const Arrival& a = c.arrivals[i];
    std::vector<std::string> ready;
    TakeOrderedKeys(order, a.firstKey, Split(a.keys), a.reliable, ready);
    EXPECT_EQ(ready, Split(a.released)) << "arrival " << i;
    EXPECT_LE(order.held.size(), keyOrderHeldMessages);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, KeyOrderTest,
    testing::Values(
        OrderCase{"reliable first, its copy dropped",
                  0,
                  {{0, "ab", true, "ab"}, {0, "ab", false, ""}, {2, "c", true, "c"}}},
        OrderCase{"copy first, its reliable dropped",
                  0,
                  {{0, "ab", false, "ab"},
                   {0, "ab", true, ""},
                   {2, "c", false, "c"},
                   {2, "c", true, ""}}},
        OrderCase{"a copy lost: the next copy waits for the reliable one",
                  0,
                  {{0, "a", false, "a"},
                   {2, "cd", false, ""},
                   {4, "e", false, ""},
                   {4, "e", false, ""},  // the same copy twice waits once
                   {1, "b", true, "bcde"},
                   {2, "cd", true, ""},
                   {4, "e", true, ""},
                   {5, "f", false, "f"}}},
        OrderCase{"a message overlapping the keys taken gives only the new ones",
                  0,
                  {{0, "ab", true, "ab"}, {1, "bc", false, "c"}}},
        OrderCase{"counts wrap",
                  0xFFFFFFFEu,
                  {{0, "c", false, ""}, {0xFFFFFFFEu, "ab", true, "abc"}, {0, "c", true, ""}}},
        OrderCase{"an old copy long behind is dropped",
                  100,
                  {{3, "x", false, ""}, {100, "a", true, "a"}}},
        // Keys the ordered channel passed over were never sent: waiting would stop them all.
        OrderCase{"the reliable channel ahead is taken at once",
                  0,
                  {{5, "f", false, ""}, {3, "d", true, "d"}, {4, "e", true, "ef"}}},
        BoundCase()),
    // The case's words run together, each capitalised: a name a failure report can show.
    [](const testing::TestParamInfo<OrderCase>& info) {
      std::string name;
      bool wordStarts = true;
      for (const char* c = info.param.name; *c != '\0'; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
          wordStarts = true;
          continue;
        }
        name += wordStarts ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        wordStarts = false;
      }
      return name;
    });

}  // namespace
