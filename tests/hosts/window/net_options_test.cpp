// The network play options: the words each takes, what they set, and the one line for words
// that do not go together, which never repeats a code typed.
#include "hosts/window/player/net_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Finds every variable unset, so a case's outcome rests on its words and not on the environment
// the tests run in.
const char* NoVariables(const char*) {
  return nullptr;
}

// Builds the argument list a main function gets: the program's name first, then the words, then a
// null pointer that the count leaves out. The words "--host" and "0" give a count of 3 and four
// pointers.
OptionsResult Parse(std::vector<std::string> words, PlayerOptions& options) {
  words.insert(words.begin(), "bouncetron");
  std::vector<char*> argv;
  // The pointers reach into the strings of words, so they are taken after the insert above, which
  // may move them, and nothing may be added to words from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return ParsePlayerOptions(static_cast<int>(words.size()), argv.data(), NoVariables, options);
}

constexpr const char* code = "kqmt hxwr pndv fcja";

struct NetCase {
  const char* name;
  std::vector<std::string> words;
  // The fields below this one are read for good words alone, so a refused row leaves them out.
  const char* error;  // a part of the message, or nullptr when the words are good
  bool host = false;
  // -1 means the words named no port; 0 is a port given, as in HostOnAnyFreePort.
  int port = -1;
  // True for a watcher too: WatchThenAnOption expects both guest and watch.
  bool guest = false;
  bool watch = false;
  const char* address = "";
};

void PrintTo(const NetCase& c, std::ostream* out) {
  *out << c.name << ":";
  for (const std::string& word : c.words) *out << " " << word;
  *out << " -> " << (c.error != nullptr ? c.error : "good");
}

class NetOptionsTest : public testing::TestWithParam<NetCase> {};

TEST_P(NetOptionsTest, ReadsOrRefuses) {
  const NetCase& c = GetParam();
  PlayerOptions options;
  const OptionsResult result = Parse(c.words, options);
  if (c.error != nullptr) {
    // Stops the case on another outcome, since the text checked next is then not a refusal.
    ASSERT_EQ(result.outcome, OptionsOutcome::BadUsage) << result.text;
    EXPECT_NE(result.text.find(c.error), std::string::npos) << result.text;
    // The second group of code, also part of the malformed kqmt-hxwr, so a message repeating
    // either one fails here.
    EXPECT_EQ(result.text.find("hxwr"), std::string::npos) << "the code was repeated";
    return;
  }
  ASSERT_EQ(result.outcome, OptionsOutcome::Run) << result.text;
  EXPECT_EQ(options.netHost, c.host);
  EXPECT_EQ(options.netPort, c.port);
  EXPECT_EQ(options.netGuest, c.guest);
  EXPECT_EQ(options.netWatch, c.watch);
  EXPECT_EQ(options.netAddress, c.address);
  // A host's row types no code, so there is none to compare; a guest's must come back as typed,
  // spaces included.
  if (c.guest) {
    EXPECT_EQ(options.netCode, code);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Net, NetOptionsTest,
    testing::Values(
        NetCase{"HostOnTheUsualPort", {"--host"}, nullptr, true},
        NetCase{"HostOnAPort", {"--host", "4000", "--fullscreen"}, nullptr, true, 4000},
        NetCase{"HostOnAnyFreePort", {"--host", "0"}, nullptr, true, 0},
        NetCase{"HostPortTooLarge", {"--host", "65536"}, "--host takes one PORT"},
        NetCase{"HostTwoPorts", {"--host", "1", "2"}, "--host takes one PORT"},
        NetCase{"Join",
                {"--join", "10.0.0.2:4000", code},
                nullptr,
                false,
                -1,
                true,
                false,
                "10.0.0.2:4000"},
        NetCase{"WatchThenAnOption",
                {"--watch", "game.example", code, "--mute"},
                nullptr,
                false,
                -1,
                true,
                true,
                "game.example"},
        NetCase{"JoinWithoutCode", {"--join", "10.0.0.2"}, "needs ADDRESS[:PORT] and CODE"},
        NetCase{"JoinAlone", {"--join"}, "needs ADDRESS[:PORT] and CODE"},
        NetCase{"JoinBadPort", {"--join", "10.0.0.2:x", code}, "takes ADDRESS or ADDRESS:PORT"},
        NetCase{"JoinNotACode", {"--join", "10.0.0.2", "kqmt-hxwr"}, "is not a join code"},
        NetCase{"JoinTooManyWords", {"--join", "10.0.0.2", code, "more"}, "CODE only"},
        NetCase{"HostAndJoin", {"--host", "--join", "10.0.0.2", code}, "one at a time"},
        NetCase{"RecordAGuest",
                {"--join", "10.0.0.2", code, "--record-match", "m"},
                "records the host's game"},
        NetCase{"AWordAfterAValue", {"--volume", "50", "4000"}, "unexpected argument '4000'"}),
    [](const testing::TestParamInfo<NetCase>& info) { return std::string(info.param.name); });

}  // namespace
