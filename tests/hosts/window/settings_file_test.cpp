// The settings file: its place, its lines taken over the defaults under the environment and
// the command line, one fault line for each line it cannot take, and its rewriting, which
// keeps every line the player wrote but the one it changes.
#include "hosts/window/player/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/window/player/player_options.h"
#include "support/scratch_folder.h"

namespace {

// The variables LookUp answers from. It is shared by the whole file, so each test that fills it
// clears it again; a value left behind would outrank the settings file in the next test.
std::map<std::string, std::string> environment;

// Answers as getenv does: nullptr for a name not set, while a variable set to nothing would give a
// non-null empty string. The pointer goes into the map's own string, so it holds only until that
// entry is changed or erased.
const char* LookUp(const char* name) {
  const auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

// One parse's outcome, with the faults of reading the text and those of taking its settings in one
// list.
struct Parsed {
  OptionsResult result;
  PlayerOptions options;
  std::vector<std::string> faults;
};

// Runs the two stages in their order: the text becomes settings and faults, then the options are
// worked out from those settings, the words and LookUp. The path is only a label for the fault
// lines; no file is opened.
Parsed Parse(std::vector<std::string> words, const std::string& fileText) {
  SettingsFile file;
  file.path = "/c/bouncetron.conf";
  ParseSettingsText(fileText, file);
  Parsed parsed;
  // Copied before the options are parsed, since that call is handed this same list for the faults
  // it finds.
  parsed.faults = file.faults;
  // The program's name goes in before any pointer is taken: inserting moves the strings, and argv
  // points into their buffers.
  words.insert(words.begin(), "bouncetron");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // The closing null that argv carries by convention; the count passed below leaves it out.
  argv.push_back(nullptr);
  parsed.result = ParsePlayerOptions(static_cast<int>(words.size()), argv.data(), LookUp,
                                     parsed.options, file.settings, file.path, &parsed.faults);
  return parsed;
}

TEST(SettingsFileTest, CommandLineThenEnvironmentThenFileThenDefaults) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::map<std::string, std::string> environment;
    const char* file;
    int volumePercent;
    bool muted;
    // Scale and width shut each other out: whichever wins leaves the other at 0. A file with
    // 800x600 and then scale 3 expects scale 3 and width 0.
    int windowScale;
    int windowWidth;
  };
  const Case cases[] = {
      {"the defaults", {}, {}, "", 100, false, 0, 0},
      {"the file over the defaults", {}, {}, "volume = 40\nmute = yes\n", 40, true, 0, 0},
      {"the environment over the file",
       {},
       {{"BOUNCETRON_VOLUME", "60"}, {"BOUNCETRON_MUTE", "0"}},
       "volume = 40\nmute = yes\n",
       60,
       false,
       0,
       0},
      {"the command line over both",
       {"--volume", "50"},
       {{"BOUNCETRON_VOLUME", "60"}},
       "volume = 40\n",
       50,
       false,
       0,
       0},
      {"a good command line over a bad variable",
       {"--volume", "50"},
       {{"BOUNCETRON_VOLUME", "150"}},
       "",
       50,
       false,
       0,
       0},
      {"a good command line over a bad line",
       {"--volume", "50"},
       {},
       "volume = loud\n",
       50,
       false,
       0,
       0},
      {"a bad line keeps the default, the next line counts",
       {},
       {},
       "volume = 101\nmute = on\n",
       100,
       true,
       0,
       0},
      {"a scale on the command line over a bad size variable",
       {"--window-scale", "2"},
       {{"BOUNCETRON_WINDOW_SIZE", "10x10"}},
       "window-size = 800x600\n",
       100,
       false,
       2,
       0},
      {"of a scale and a size in the file, the later",
       {},
       {},
       "window-size = 800x600\nwindow-scale = 3\n",
       100,
       false,
       3,
       0},
      {"a size variable over a scale line",
       {},
       {{"BOUNCETRON_WINDOW_SIZE", "800x600"}},
       "window-scale = 3\n",
       100,
       false,
       0,
       800},
      {"--reset-settings leaves the file out",
       {"--reset-settings"},
       {{"BOUNCETRON_MUTE", "1"}},
       "volume = 40\n",
       100,
       true,
       0,
       0},
  };
  for (const Case& c : cases) {
    // Replaces the whole map, so no variable carries over from the case before.
    environment = c.environment;
    const Parsed parsed = Parse(c.words, c.file);
    // Expected even where a variable or line is bad: a bad line never stops the start, nor does a
    // bad variable whose setting the command line gives.
    EXPECT_EQ(parsed.result.outcome, OptionsOutcome::Run) << c.name << ": " << parsed.result.text;
    EXPECT_EQ(parsed.options.volumePercent, c.volumePercent) << c.name;
    EXPECT_EQ(parsed.options.muted, c.muted) << c.name;
    EXPECT_EQ(parsed.options.windowScale, c.windowScale) << c.name;
    EXPECT_EQ(parsed.options.windowWidth, c.windowWidth) << c.name;
  }
  environment.clear();
}

// The counterpart of the case above where --volume 50 hides the same 150: --mute says nothing
// about the volume, so the bad value counts and the message has to name its variable.
TEST(SettingsFileTest, ABadVariableTheCommandLineDoesNotGiveIsStillBadUsage) {
  environment = {{"BOUNCETRON_VOLUME", "150"}};
  const Parsed parsed = Parse({"--mute"}, "");
  EXPECT_EQ(parsed.result.outcome, OptionsOutcome::BadUsage);
  EXPECT_NE(parsed.result.text.find("BOUNCETRON_VOLUME"), std::string::npos);
  environment.clear();
}

TEST(SettingsFileTest, SwitchesTakeEveryWordForYesAndNoInAnyCase) {
  const std::pair<const char*, bool> words[] = {
      {"1", true},  {"TRUE", true},   {"Yes", true}, {"oN", true},
      {"0", false}, {"False", false}, {"NO", false}, {"off", false},
  };
  for (const auto& [word, meaning] : words) {
    environment = {{"BOUNCETRON_FULLSCREEN", word}};
    const Parsed fromVariable = Parse({}, "");
    EXPECT_EQ(fromVariable.result.outcome, OptionsOutcome::Run) << word;
    EXPECT_EQ(fromVariable.options.fullscreen, meaning) << word;
    // Emptied so that the file alone decides in the second half.
    environment.clear();
    // One plain switch and one worded as a negative: yes to no-pause-on-focus-loss turns
    // pauseOnFocusLoss off, hence the !meaning below.
    const Parsed fromFile = Parse({}, std::string("integer-scaling = ") + word + "\n" +
                                          "no-pause-on-focus-loss = " + word + "\n");
    EXPECT_TRUE(fromFile.faults.empty()) << word;
    EXPECT_EQ(fromFile.options.integerScaling, meaning) << word;
    EXPECT_EQ(fromFile.options.pauseOnFocusLoss, !meaning) << word;
  }
}

TEST(SettingsFileTest, EachBadLineIsOneFaultNamingTheFileTheLineAndWhy) {
  const char* text =
      "# the player's own comment\n"
      "volume = 70\n"
      "this is no setting\n"
      "loudness = 3\n"
      "window-scale = 17\n"
      "fullscreen = perhaps\n"
      "help = yes\n"
      "; another comment\n"
      "[colours]\n"
      "red = 1\n"
      "[keys]\n"
      "player1_up = Q\n";
  const Parsed parsed = Parse({}, text);
  const std::vector<std::string> expected = {
      "/c/bouncetron.conf:4: no setting 'loudness'",
      "/c/bouncetron.conf:5: window-scale takes a whole number from 1 to 16 (not '17'), so it "
      "keeps its default",
      "/c/bouncetron.conf:6: fullscreen takes yes or no (not 'perhaps'), so it keeps its default",
      "/c/bouncetron.conf:7: no setting 'help'",
      "/c/bouncetron.conf:10: no section [colours]",
      "/c/bouncetron.conf:3: not a 'name = value' line",
  };
  // Compared without regard to order, because the two stages report separately, but a multiset
  // still fails on a fault given twice.
  std::multiset<std::string> got(parsed.faults.begin(), parsed.faults.end());
  EXPECT_EQ(got, std::multiset<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(parsed.result.outcome, OptionsOutcome::Run);
  EXPECT_EQ(parsed.options.volumePercent, 70);
  EXPECT_EQ(parsed.options.windowScale, 0);
  EXPECT_FALSE(parsed.options.fullscreen);
}

TEST(SettingsFileTest, ALongLineIsCountedAsOneLine) {
  SettingsFile file;
  file.path = "f";
  ParseSettingsText("# " + std::string(500, 'x') + "\nvolume = 1\nbad\n", file);
  ASSERT_EQ(file.settings.size(), 1u);
  EXPECT_EQ(file.settings[0].line, 2);
  ASSERT_EQ(file.faults.size(), 1u);
  EXPECT_EQ(file.faults[0], "f:3: not a 'name = value' line");
}

TEST(SettingsFileTest, APlaceInTheConfigHome) {
  struct Case {
    std::map<std::string, std::string> environment;
    const char* path;
  };
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME is used instead; with
  // neither usable the path is empty.
  const Case cases[] = {
      {{{"HOME", "/h"}}, "/h/.config/bouncetron/bouncetron.conf"},
      {{{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/x"}}, "/x/bouncetron/bouncetron.conf"},
      {{{"HOME", "/h"}, {"XDG_CONFIG_HOME", "rel"}}, "/h/.config/bouncetron/bouncetron.conf"},
      {{{"XDG_CONFIG_HOME", "rel"}}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    environment = c.environment;
    EXPECT_EQ(SettingsFilePath(LookUp), c.path);
  }
  environment.clear();
}

TEST(SettingsFileTest, AChangeTakesOverItsLineAndLeavesEveryOtherAsWritten) {
  const std::string text =
      "# mine\n"
      "volume = 70   ; quiet\n"
      "window-scale = 2\n"
      "\n"
      "[keys]\n"
      "player1_up = Q\n";
  // The last field names settings whose lines give way to the new one: window-size takes the place
  // of window-scale.
  const SettingChange changes[] = {
      {"volume", "80", {}},
      {"window-size", "800x600", {"window-scale"}},
      {"mute", "yes", {}},
  };
  // The volume line is replaced whole, its trailing remark included. mute had no line, so it goes
  // after the last plain setting, ahead of the blank line; further down it would fall under
  // [keys].
  EXPECT_EQ(TextWithChanges(text, changes),
            "# mine\n"
            "volume = 80\n"
            "window-size = 800x600\n"
            "mute = yes\n"
            "\n"
            "[keys]\n"
            "player1_up = Q\n");
  // The span holds just the first change, so an empty text becomes that one line.
  EXPECT_EQ(TextWithChanges("", std::span(changes, 1)), "volume = 80\n");
}

TEST(SettingsFileTest, WrittenWholeIntoAFolderMadeForIt) {
  const std::string scratch = MakeScratchFolder("bouncetron-settings");
  // Stops here on an empty name, which would turn the paths below into ones at the root.
  ASSERT_FALSE(scratch.empty());
  const std::string path = scratch + "/config/bouncetron/bouncetron.conf";
  std::string error;
  ASSERT_TRUE(WriteSettingsFile(path, "volume = 10\n", error)) << error;
  // The second write finds folder and file already there and must replace the text, not add to it.
  ASSERT_TRUE(WriteSettingsFile(path, "volume = 20\n", error)) << error;
  const SettingsFile file = ReadSettingsFile(path);
  EXPECT_TRUE(file.exists);
  EXPECT_EQ(file.text, "volume = 20\n");
  // Where a folder should be there is a file: even root cannot write there.
  const std::string blocked = scratch + "/blocked";
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // next write needs a folder of that name.
  std::ofstream(blocked) << "x";
  EXPECT_FALSE(WriteSettingsFile(blocked + "/bouncetron/bouncetron.conf", "volume = 1\n", error));
  EXPECT_NE(error.find(blocked), std::string::npos) << error;
  EXPECT_FALSE(ReadSettingsFile(scratch + "/none.conf").exists);
  std::system(("rm -rf '" + scratch + "'").c_str());
}

}  // namespace
