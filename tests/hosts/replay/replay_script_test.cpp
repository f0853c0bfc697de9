/*
 * Checks both halves of reading a replay script: key names turned into key strings, and script
 * text turned into an ordered list of steps or into an error naming its line.
 */
#include <gtest/gtest.h>

#include "hosts/replay/replay_host.h"

namespace {

// Builds a two-character key: a zero byte, then the scan code. The count constructor is needed
// because a plain "\0" literal would convert to an empty string and lose the zero.
std::string Ext(char scanCode) {
  return std::string(1, '\0') + scanCode;
}

TEST(ReplayKeyNames, NamesGiveTheGamesKeyStrings) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Enter", "\r"},        {"Escape", "\x1b"},   {"Backspace", "\b"},  {"Tab", "\t"},
      {"Space", " "},         {"Up", Ext('H')},     {"Down", Ext('P')},   {"Left", Ext('K')},
      {"Right", Ext('M')},    {"Home", Ext('G')},   {"End", Ext('O')},    {"PageUp", Ext('I')},
      {"PageDown", Ext('Q')}, {"Insert", Ext('R')}, {"Delete", Ext('S')}, {"F1", Ext(';')},
      {"F10", Ext('D')},      {"a", "a"},           {"+", "+"},           {"N", "N"},
  };
  for (const auto& [name, expected] : cases) {
    std::string key;
    ASSERT_TRUE(ReplayKeyFromName(name, key)) << name;
    EXPECT_EQ(key, expected) << name;
  }
  // A single character stands for itself, but a longer name must be a known one, and an empty name
  // is refused.
  std::string key;
  EXPECT_FALSE(ReplayKeyFromName("F11", key));
  EXPECT_FALSE(ReplayKeyFromName("ab", key));
  EXPECT_FALSE(ReplayKeyFromName("", key));
}

TEST(ReplayScript, StepsInOrderWithTypedTextKeptWhole) {
  std::vector<ReplayStep> steps;
  std::string error;
  ASSERT_TRUE(
      ParseReplayScript("# menu\n\nwait 0.5\nkey Down\ntype a b\nsnap out.png\n", steps, error))
      << error;
  // Four commands give six steps: the comment and the empty line add none, and "type a b" adds
  // three, one for each character with the space included.
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].kind, ReplayStepKind::Wait);
  // Seconds become whole nanoseconds: 0.5 * 1,000,000,000.
  EXPECT_EQ(steps[0].waitNs, 500000000);
  EXPECT_EQ(steps[1].key, Ext('P'));
  EXPECT_EQ(steps[2].key, "a");
  EXPECT_EQ(steps[3].key, " ");
  EXPECT_EQ(steps[4].key, "b");
  EXPECT_EQ(steps[5].kind, ReplayStepKind::Snap);
  EXPECT_EQ(steps[5].path, "out.png");
}

TEST(ReplayScript, ErrorsNameTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"wait 1\njump 3\n", "line 2: unknown step \"jump\""},
      {"wait soon\n", "line 1: wait needs a number of seconds"},
      {"wait -1\n", "line 1: wait needs a number of seconds"},
      {"\n\nkey Hyper\n", "line 3: unknown key \"Hyper\""},
      {"snap\n", "line 1: snap needs a file name"},
  };
  for (const auto& [script, message] : cases) {
    std::vector<ReplayStep> steps;
    std::string error;
    EXPECT_FALSE(ParseReplayScript(script, steps, error)) << script;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
