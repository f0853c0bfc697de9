// A guest's keys as they reach the host's queue: as typed, the arrows as W and X, never
// Escape, and nothing that is not one of the machine's key strings.
#include "hosts/window/net/guest_keys.h"

#include <gtest/gtest.h>

#include <ostream>

#include "machine/keyboard.h"

namespace {

struct KeyCase {
  const char* name;
  std::string typed;
  bool passed;
  std::string forHost;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name << ": " << c.typed.size() << " bytes, passed " << c.passed << " as '" << c.forHost
       << "'";
}

class GuestKeysTest : public testing::TestWithParam<KeyCase> {};

TEST_P(GuestKeysTest, BecomesTheHostsKey) {
  const KeyCase& c = GetParam();
  std::string forHost = "unchanged";
  ASSERT_EQ(GuestKeyForHost(c.typed, forHost), c.passed);
  if (c.passed) {
    EXPECT_EQ(forHost, c.forHost);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Net, GuestKeysTest,
    testing::Values(
        KeyCase{"UpIsW", upArrowKey, true, "w"}, KeyCase{"DownIsX", downArrowKey, true, "x"},
        KeyCase{"EscapeStays", escapeKey, false, ""},
        KeyCase{"EnterPasses", enterKey, true, enterKey}, KeyCase{"LetterPasses", "s", true, "s"},
        KeyCase{"LeftArrowPasses", ExtendedKey('K'), true, ExtendedKey('K')},
        KeyCase{"EmptyRefused", "", false, ""},
        KeyCase{"LoneNulRefused", std::string(1, '\0'), false, ""},
        KeyCase{"TwoLettersRefused", "ab", false, ""}, KeyCase{"LongRefused", "abc", false, ""}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
