// The window's options from the command line and the environment: what each sets, which
// wins, and the clear refusal (status 2) of anything the game cannot take.
#include "hosts/window/player/player_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "build_settings.h"

namespace {

// The variables LookUp finds, in place of the process's own. It stands outside the tests because
// LookUp is given a name and nothing else; a test that fills it clears it at its end.
std::map<std::string, std::string> environment;

// Tells an unset variable (nullptr) from one set to nothing (an empty string). The pointer reaches
// into the map, so the map must stay as it is while a parse runs.
const char* LookUp(const char* name) {
  const auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

// Runs the parser as a main function would, with LookUp answering for the environment. The count
// takes in the program's name but not the closing null pointer: "--volume" and "80" give 3.
OptionsResult Parse(std::vector<std::string> words, PlayerOptions& options) {
  words.insert(words.begin(), "bouncetron");
  std::vector<char*> argv;
  // Taken after the insert above, since growing words may move its strings and leave earlier
  // pointers dangling.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return ParsePlayerOptions(static_cast<int>(words.size()), argv.data(), LookUp, options);
}

struct RunCase {
  const char* name;
  std::vector<std::string> words;
  std::map<std::string, std::string> environment;
  // The whole outcome, not just the setting under test, so a parse that also changes another
  // compared setting fails.
  PlayerOptions expected;
};

// The defaults with one change made to them. It takes a plain function pointer, so the lambdas
// passed in cannot capture anything.
PlayerOptions With(void (*change)(PlayerOptions&)) {
  PlayerOptions options;
  change(options);
  return options;
}

TEST(PlayerOptionsTest, EachOptionAndVariableSetsItsSetting) {
  const RunCase cases[] = {
      {"nothing given", {}, {}, PlayerOptions{}},
      {"--fullscreen", {"--fullscreen"}, {}, With([](PlayerOptions& o) { o.fullscreen = true; })},
      {"--window-scale 3", {"--window-scale", "3"}, {}, With([](PlayerOptions& o) {
         o.windowScale = 3;
       })},
      {"--window-scale=2", {"--window-scale=2"}, {}, With([](PlayerOptions& o) {
         // The value joined by an equals sign must read the same as one given as the next word.
         o.windowScale = 2;
       })},
      {"--window-size", {"--window-size", "1280x720"}, {}, With([](PlayerOptions& o) {
         // One word sets two fields: 1280x720 is split at the x into width 1280 and height 720.
         o.windowWidth = 1280;
         o.windowHeight = 720;
       })},
      {"the later of scale and size wins",
       {"--window-size", "800x600", "--window-scale", "4"},
       {},
       With([](PlayerOptions& o) { o.windowScale = 4; })},
      {"--integer-scaling", {"--integer-scaling"}, {}, With([](PlayerOptions& o) {
         o.integerScaling = true;
       })},
      {"--volume 0", {"--volume", "0"}, {}, With([](PlayerOptions& o) { o.volumePercent = 0; })},
      {"--mute", {"--mute"}, {}, With([](PlayerOptions& o) { o.muted = true; })},
      {"--no-pause-on-focus-loss", {"--no-pause-on-focus-loss"}, {}, With([](PlayerOptions& o) {
         // The option says no, so it turns the setting off rather than on.
         o.pauseOnFocusLoss = false;
       })},
      {"--fm-core mame", {"--fm-core", "mame"}, {}, With([](PlayerOptions& o) {
         o.fmCore = "mame";
       })},
      {"--filter scanlines over the variable's smooth",
       {"--filter", "scanlines"},
       {{"BOUNCETRON_FILTER", "smooth"}},
       With([](PlayerOptions& o) { o.filter = PictureFilter::Scanlines; })},
      {"BOUNCETRON_FILTER", {}, {{"BOUNCETRON_FILTER", "smooth"}}, With([](PlayerOptions& o) {
         o.filter = PictureFilter::Smooth;
       })},
      {"--spare-cpu", {"--spare-cpu"}, {}, With([](PlayerOptions& o) { o.spareCpu = true; })},
      {"BOUNCETRON_SPARE_CPU", {}, {{"BOUNCETRON_SPARE_CPU", "on"}}, With([](PlayerOptions& o) {
         o.spareCpu = true;
       })},
      {"every variable",
       {},
       {{"BOUNCETRON_FULLSCREEN", "yes"},
        {"BOUNCETRON_WINDOW_SCALE", "2"},
        {"BOUNCETRON_INTEGER_SCALING", "1"},
        {"BOUNCETRON_VOLUME", "35"},
        {"BOUNCETRON_MUTE", "true"},
        {"BOUNCETRON_PAUSE_ON_FOCUS_LOSS", "0"},
        {"BOUNCETRON_FM_CORE", "nuked"}},
       With([](PlayerOptions& o) {
         // The switches here are spelt yes, 1 and true, and BOUNCETRON_SPARE_CPU above adds on;
         // each spelling must be taken.
         o.fullscreen = true;
         o.windowScale = 2;
         o.integerScaling = true;
         o.volumePercent = 35;
         o.muted = true;
         // The variable is named for the pause itself, without the option's "no", so 0 is what
         // turns it off.
         o.pauseOnFocusLoss = false;
         o.fmCore = "nuked";
       })},
      {"a size beside a scale in the environment wins",
       {},
       {{"BOUNCETRON_WINDOW_SCALE", "2"}, {"BOUNCETRON_WINDOW_SIZE", "640x480"}},
       With([](PlayerOptions& o) {
         // The scale of 2 must leave no trace: windowScale is expected at its default.
         o.windowWidth = 640;
         o.windowHeight = 480;
       })},
      {"the command line wins over the environment",
       {"--volume", "80", "--window-scale", "3"},
       {{"BOUNCETRON_VOLUME", "20"}, {"BOUNCETRON_WINDOW_SIZE", "640x480"}},
       With([](PlayerOptions& o) {
         // Scale and size displace each other across sources too. The scale of 3 typed must drop
         // the variable's 640x480, so width and height are expected at their defaults, not just
         // the volume at 80 instead of 20.
         o.volumePercent = 80;
         o.windowScale = 3;
       })},
      {"an empty variable is not set", {}, {{"BOUNCETRON_VOLUME", ""}}, PlayerOptions{}},
  };
  for (const RunCase& c : cases) {
    // Replaces the whole map, so no variable of the case before is left over.
    environment = c.environment;
    PlayerOptions options;
    options.volumePercent = -1;  // the parse must start from the defaults, not from this
    const OptionsResult result = Parse(c.words, options);
    // A failed check lets the loop go on, so one run reports each bad case; the case's name tells
    // them apart.
    EXPECT_EQ(result.outcome, OptionsOutcome::Run) << c.name << ": " << result.text;
    // Fields are compared one by one so that a failure shows which differs. A setting given a case
    // above needs its own line here, or the case passes whatever the parse made of it.
    EXPECT_EQ(options.fullscreen, c.expected.fullscreen) << c.name;
    EXPECT_EQ(options.windowScale, c.expected.windowScale) << c.name;
    EXPECT_EQ(options.windowWidth, c.expected.windowWidth) << c.name;
    EXPECT_EQ(options.windowHeight, c.expected.windowHeight) << c.name;
    EXPECT_EQ(options.integerScaling, c.expected.integerScaling) << c.name;
    EXPECT_EQ(options.volumePercent, c.expected.volumePercent) << c.name;
    EXPECT_EQ(options.muted, c.expected.muted) << c.name;
    EXPECT_EQ(options.pauseOnFocusLoss, c.expected.pauseOnFocusLoss) << c.name;
    EXPECT_EQ(options.fmCore, c.expected.fmCore) << c.name;
    EXPECT_EQ(options.filter, c.expected.filter) << c.name;
    EXPECT_EQ(options.spareCpu, c.expected.spareCpu) << c.name;
  }
  // The help and version test sets no variables of its own, so it must not find the last case's
  // here.
  environment.clear();
}

struct BadCase {
  const char* name;
  std::vector<std::string> words;
  std::map<std::string, std::string> environment;
  const char* saying;  // what the message must name
};

TEST(PlayerOptionsTest, AnythingElseIsRefusedWithAMessageNamingIt) {
  // Each row puts its fault either in the words or in the environment, and the message must name
  // the place: a bad volume is told as "--volume takes" when typed and as "BOUNCETRON_VOLUME
  // takes" when it came from the variable.
  const BadCase cases[] = {
      {"an unknown option", {"--bogus"}, {}, "unknown option '--bogus'"},
      {"an unknown short option", {"-x"}, {}, "unknown option '-x'"},
      {"a value missing", {"--volume"}, {}, "--volume needs a value"},
      {"a value to a switch", {"--mute=1"}, {}, "--mute"},
      {"a volume too loud", {"--volume", "101"}, {}, "--volume takes a whole number"},
      {"a volume in words", {"--volume", "loud"}, {}, "(not 'loud')"},
      {"a volume with a sign", {"--volume", "+5"}, {}, "(not '+5')"},
      {"a scale of 0", {"--window-scale", "0"}, {}, "--window-scale takes"},
      {"a scale too large", {"--window-scale=17"}, {}, "--window-scale takes"},
      {"a window too small", {"--window-size", "200x150"}, {}, "at least 320x240"},
      {"a size without a height", {"--window-size", "800"}, {}, "WIDTHxHEIGHT"},
      {"an emulation the game does not have", {"--fm-core", "opl3"}, {}, "nuked or mame"},
      {"a filter the window does not have", {"--filter", "hq2x"}, {}, "crisp, smooth or scanlines"},
      {"an argument", {"mking.zvr"}, {}, "unexpected argument 'mking.zvr'"},
      {"an argument after the options", {"--mute", "--", "x"}, {}, "unexpected argument 'x'"},
      {"a bad switch variable", {}, {{"BOUNCETRON_MUTE", "maybe"}}, "BOUNCETRON_MUTE"},
      {"a bad volume variable", {}, {{"BOUNCETRON_VOLUME", "-3"}}, "BOUNCETRON_VOLUME takes"},
      {"a bad emulation variable", {}, {{"BOUNCETRON_FM_CORE", "x"}}, "BOUNCETRON_FM_CORE"},
  };
  for (const BadCase& c : cases) {
    environment = c.environment;
    PlayerOptions options;
    const OptionsResult result = Parse(c.words, options);
    EXPECT_EQ(result.outcome, OptionsOutcome::BadUsage) << c.name;
    EXPECT_NE(result.text.find(c.saying), std::string::npos) << c.name << ": " << result.text;
    // Searching backwards from position 0 can match at the very start alone, so this holds the
    // message to opening with the program's name.
    EXPECT_EQ(result.text.rfind("bouncetron: ", 0), 0u) << c.name << ": " << result.text;
  }
  environment.clear();
  // Pins the number itself, so a change to the constant shows up here.
  EXPECT_EQ(badUsageStatus, 2);
}

TEST(PlayerOptionsTest, HelpListsEveryOptionAndVersionNamesTheGame) {
  PlayerOptions options;
  // A good option ahead of --help must not keep the help from being shown.
  const OptionsResult help = Parse({"--mute", "--help"}, options);
  EXPECT_EQ(help.outcome, OptionsOutcome::ShowAndExit);
  // Walks the parser's own table, so an option added there without a place in the help fails with
  // its name.
  for (const PlayerOption& entry : PlayerOptionTable()) {
    EXPECT_NE(help.text.find(std::string("--") + entry.name), std::string::npos) << entry.name;
  }
  // The keys are listed by hand, so a new window key is not checked until it is added here.
  for (const char* key : {"Pause", "F8", "F9", "F10", "F11", "F12", "Print Screen", "Shift+F12"}) {
    EXPECT_NE(help.text.find(key), std::string::npos) << key;
  }
  const OptionsResult version = Parse({"--version"}, options);
  EXPECT_EQ(version.outcome, OptionsOutcome::ShowAndExit);
  // Compares the whole text, one line with its newline, so nothing may be printed around the name
  // and version.
  EXPECT_EQ(version.text, std::string("bouncetron ") + gameVersion + "\n");
}

}  // namespace
