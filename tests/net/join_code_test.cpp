/*
 * Makes fifty codes and reads each back, then feeds hand-typed variants to NormalizeJoinCode. The
 * two tests share one rule: the normalized form is the dashed, upper-case one that MakeJoinCode
 * writes, so a fresh code must come through unchanged.
 */
#include "net/join_code.h"

#include <gtest/gtest.h>

#include <set>

TEST(JoinCode, NewCodesAreWrittenForPeopleAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string code = MakeJoinCode();
    // Sixteen letters and three dashes make 19; the dashes sit at 4, 9 and 14, where at % 5 is 4.
    ASSERT_EQ(code.size(), 19u) << code;
    for (size_t at = 0; at < code.size(); ++at) {
      if (at % 5 == 4)
        EXPECT_EQ(code[at], '-') << code;
      else
        EXPECT_NE(std::string(joinCodeLetters).find(code[at]), std::string::npos) << code;
    }
    std::string normalized;
    ASSERT_TRUE(NormalizeJoinCode(code, normalized));
    EXPECT_EQ(normalized, code);
    seen.insert(code);
  }
  // 69 random bits each: fifty codes that repeat would mean a broken random source
  EXPECT_EQ(seen.size(), 50u);
}

TEST(JoinCode, TypedCodesAreReadInAnyCaseWithOrWithoutSeparators) {
  const struct {
    const char* typed;
    const char* code;  // nullptr: refused
  } cases[] = {
      {"KQMT-HXWR-PNDV-FCJA", "KQMT-HXWR-PNDV-FCJA"},
      {"kqmt-hxwr-pndv-fcja", "KQMT-HXWR-PNDV-FCJA"},
      {"KQMTHXWRPNDVFCJA", "KQMT-HXWR-PNDV-FCJA"},
      {" kqmt hxwr  PNDV fcja ", "KQMT-HXWR-PNDV-FCJA"},
      {"KQMT-HXWR-PNDV-FCJ", nullptr},    // a letter short
      {"KQMT-HXWR-PNDV-FCJAA", nullptr},  // a letter over
      {"KQMT-HXWR-PNDV-FCJ0", nullptr},   // a digit
      {"KQMT-HXWR-PNDV-FCJO", nullptr},   // O, which no code holds
      {"KQMT_HXWR_PNDV_FCJA", nullptr},   // not a separator
      {"", nullptr},
  };
  for (const auto& c : cases) {
    // This text matches no expected code, so an accepted case passes only if the function really
    // writes its result.
    std::string code = "unchanged";
    EXPECT_EQ(NormalizeJoinCode(c.typed, code), c.code != nullptr) << c.typed;
    if (c.code != nullptr) {
      EXPECT_EQ(code, c.code) << c.typed;
    }
  }
  std::string code;
  // The explicit length keeps the trailing NUL in the string, making 19 characters. Without it the
  // literal would end at 18.
  EXPECT_FALSE(NormalizeJoinCode(std::string("KQMT-HXWR-PNDV-FCJ\0", 19), code));
}
