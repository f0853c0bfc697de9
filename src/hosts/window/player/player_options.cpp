// The window's options: getopt_long over the command line, after the same settings were
// read from the environment, so that a launcher, a desktop entry or a shell can set either.
#include "hosts/window/player/player_options.h"

#include <getopt.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "build_settings.h"
#include "hosts/window/input/key_help.h"
#include "hosts/window/input/key_map.h"
#include "hosts/window/player/net_options.h"

namespace {

// These limits are written again as plain words in the messages of TakeWindowScale and
// TakeWindowSize and in the help texts of optionTable, so a change to one of them has to be made
// there too.
constexpr int largestWindowScale = 16;
constexpr int smallestWindowWidth = 320;
constexpr int smallestWindowHeight = 240;
constexpr int largestWindowSide = 16384;

// The text is complete as it stands, with the program's name and the last newline.
// ParsePlayerOptions returns it from the middle of its work, so options may then be partly filled
// and only the result's text is of use.
OptionsResult Bad(const std::string& message) {
  return {OptionsOutcome::BadUsage,
          "bouncetron: " + message + "\nTry 'bouncetron --help' for the options.\n"};
}

// Takes plain decimal digits only. The first character is tested because strtol itself would skip
// leading spaces and accept a sign, so " 5", "+5" and "-1" are refused here. value is written only
// on success, which lets callers pass a field of the options directly.
bool ParseWhole(const std::string& text, int lowest, int highest, int& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  // strtol sets errno when a number does not fit a long but never clears it, so an error left by
  // an earlier call would make a good number look bad.
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The test of *end refuses anything after the digits, such as "12px". Both bounds are ints, so a
  // number that passes them fits the cast below.
  if (errno != 0 || *end != '\0' || parsed < lowest || parsed > highest) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Splits at the first x: "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" for the
// height and is refused. The width is stored before the height is looked at, so "800x100" fails
// with width already 800; a caller that goes on after a failure must parse into a copy.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
  const size_t cross = text.find_first_of("xX");
  if (cross == std::string::npos) return false;
  return ParseWhole(text.substr(0, cross), smallestWindowWidth, largestWindowSide, width) &&
         ParseWhole(text.substr(cross + 1), smallestWindowHeight, largestWindowSide, height);
}

std::string TakeWindowScale(const std::string& value, PlayerOptions& options) {
  if (!ParseWhole(value, 1, largestWindowScale, options.windowScale)) {
    return " takes a whole number from 1 to 16";
  }
  // A scale and a pixel size exclude each other, and 0 means not set. Clearing the other one here
  // and in TakeWindowSize makes whichever is applied last stand alone.
  options.windowWidth = 0;
  options.windowHeight = 0;
  return "";
}

std::string TakeWindowSize(const std::string& value, PlayerOptions& options) {
  if (!ParseWindowSize(value, options.windowWidth, options.windowHeight)) {
    return " takes WIDTHxHEIGHT, at least 320x240 and at most 16384x16384";
  }
  options.windowScale = 0;
  return "";
}

std::string TakeFilter(const std::string& value, PlayerOptions& options) {
  if (!PictureFilterFromName(value, options.filter)) return " takes crisp, smooth or scanlines";
  return "";
}

std::string TakeVolume(const std::string& value, PlayerOptions& options) {
  if (!ParseWhole(value, 0, 100, options.volumePercent)) {
    return " takes a whole number from 0 to 100";
  }
  return "";
}

// The name is compared exactly, so "Nuked" is refused, unlike a switch's yes or no, which may be
// in any case.
std::string TakeFmCore(const std::string& value, PlayerOptions& options) {
  if (value != "nuked" && value != "mame") return " takes nuked or mame";
  options.fmCore = value;
  return "";
}

// In the order of --help. Reading the environment in this order also keeps a size set beside
// a scale, as the command line keeps the later of the two.
const PlayerOption optionTable[] = {
    {"fullscreen", nullptr, "BOUNCETRON_FULLSCREEN", "start in full screen", OptionKind::Switch,
     &PlayerOptions::fullscreen, true, nullptr},
    {"window-scale", "N", "BOUNCETRON_WINDOW_SCALE",
     "start in a window N times 320 x 240 (N from 1 to 16)", OptionKind::Value, nullptr, false,
     TakeWindowScale},
    {"window-size", "WxH", "BOUNCETRON_WINDOW_SIZE",
     "start in a window of W x H pixels (at least 320x240)", OptionKind::Value, nullptr, false,
     TakeWindowSize},
    {"integer-scaling", nullptr, "BOUNCETRON_INTEGER_SCALING",
     "draw every pixel of the game as the same whole number of\n"
     "screen pixels, with black borders, instead of filling the\n"
     "window (crisp either way)",
     OptionKind::Switch, &PlayerOptions::integerScaling, true, nullptr},
    {"filter", "NAME", "BOUNCETRON_FILTER",
     "draw the picture crisp (the default), smooth, or with\n"
     "scanlines darkening the seams between the game's rows",
     OptionKind::Value, nullptr, false, TakeFilter},
    {"volume", "PERCENT", "BOUNCETRON_VOLUME", "the volume to start with, 0 to 100 (default 100)",
     OptionKind::Value, nullptr, false, TakeVolume},
    {"mute", nullptr, "BOUNCETRON_MUTE", "start with the sound muted", OptionKind::Switch,
     &PlayerOptions::muted, true, nullptr},
    {"no-pause-on-focus-loss", nullptr, "BOUNCETRON_PAUSE_ON_FOCUS_LOSS",
     "play on when the window loses the focus", OptionKind::Switch,
     &PlayerOptions::pauseOnFocusLoss, false, nullptr},
    {"fm-core", "NAME", "BOUNCETRON_FM_CORE", "the emulation of the FM chip: nuked or mame",
     OptionKind::Value, nullptr, false, TakeFmCore},
    {"spare-cpu", nullptr, "BOUNCETRON_SPARE_CPU",
     "let the game's timing loop rest now and then rather than\n"
     "hold a whole core while the ball moves (its pace keeps,\n"
     "a frame's length may vary by a millisecond)",
     OptionKind::Switch, &PlayerOptions::spareCpu, true, nullptr},
    {"reset-settings", nullptr, nullptr,
     "forget the settings file: remove it and start with the\n"
     "defaults (the environment and the command line still count)",
     OptionKind::Switch, &PlayerOptions::resetSettings, true, nullptr, false},
    {"host", "[PORT]", nullptr,
     "let another player join this game over the network, on UDP\n"
     "PORT (default 27960, 0 any free one); it tells how to join",
     OptionKind::Words, nullptr, false, TakeHostWords, false},
    {"join", "ADDRESS[:PORT] CODE", nullptr,
     "play the left paddle of the game hosted at ADDRESS, with the\n"
     "player's code the host gave",
     OptionKind::Words, nullptr, false, TakeJoinWords, false},
    {"watch", "ADDRESS[:PORT] CODE", nullptr,
     "watch the game hosted at ADDRESS, with the watchers' code", OptionKind::Words, nullptr, false,
     TakeWatchWords, false},
    {"record-match", "FILE", nullptr, "record the match, picture and sound, into FILE (new)",
     OptionKind::Value, nullptr, false, TakeRecordMatch, false},
    {"play-match", "FILE", nullptr, "play back a recorded match from FILE", OptionKind::Value,
     nullptr, false, TakePlayMatch, false},
    {"help", nullptr, nullptr, "show this help and leave", OptionKind::Help, nullptr, false,
     nullptr, false},
    {"version", nullptr, nullptr, "show the version and leave", OptionKind::Version, nullptr, false,
     nullptr, false},
};

// getopt_long hands back an option's place in optionTable counted from here, clear of the
// short option 'h' and of its own '?' and ':'.
constexpr int firstOptionId = 256;
// This is 104, below firstOptionId, so it cannot be mistaken for a row of the table. Only -h
// arrives under it; --help comes back as its own row.
constexpr int helpShortId = 'h';

// Row i gets the id firstOptionId + i, so window-size, row 2, is 258, and ParsePlayerOptions
// subtracts the same number to find the row again. The names are pointers into optionTable, not
// copies.
std::vector<option> GetoptTable() {
  std::vector<option> table;
  for (size_t i = 0; i < std::size(optionTable); ++i) {
    const PlayerOption& entry = optionTable[i];
    // An option with words is declared as taking no argument: its words arrive one by one as
    // ordinary arguments, and there may be none, as after a bare --host.
    const bool valued = entry.argument != nullptr && entry.kind != OptionKind::Words;
    table.push_back({entry.name, valued ? required_argument : no_argument, nullptr,
                     firstOptionId + static_cast<int>(i)});
  }
  // getopt_long takes no length; it stops at this row of zeros.
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

// The help's columns: option names, then their text; key names, then what the key does.
constexpr size_t optionColumnWidth = 24;
constexpr size_t keyColumnWidth = 11;
constexpr int variablesPerLine = 3;

// Text longer than the width is kept whole. The comparison comes before the subtraction because
// both sizes are unsigned and a negative difference would wrap to a huge count. "--mute" in a
// column of 24 gets 18 spaces of padding, 28 characters with the margins.
std::string Column(const std::string& text, size_t width) {
  return "  " + text + std::string(width > text.size() ? width - text.size() : 0, ' ') + "  ";
}

std::string HelpText() {
  std::string text =
      "usage: bouncetron [OPTION]...\n"
      "Bouncetron, a two-paddle ball game with FM music in the manner of the DOS era.\n"
      "\n";
  for (const PlayerOption& entry : optionTable) {
    // "--no-pause-on-focus-loss" is exactly 24 characters, so it just fills the column and its
    // text still starts on the same line.
    std::string shown = std::string("--") + entry.name;
    if (entry.argument != nullptr) shown += std::string(" ") + entry.argument;
    // An option with words too long for its column has its text start on the next line.
    text += shown.size() > optionColumnWidth ? "  " + shown + "\n" + Column("", optionColumnWidth)
                                             : Column(shown, optionColumnWidth);
    for (const char* at = entry.help; *at != '\0'; ++at) {
      text += *at;
      // A help text brings its own line breaks; an empty column after each one sets the next line
      // under the first.
      if (*at == '\n') text += Column("", optionColumnWidth);
    }
    text += "\n";
  }
  text += "\nThe same settings from the environment (the command line wins):\n";
  int onLine = 0;
  for (const PlayerOption& entry : optionTable) {
    if (entry.variable == nullptr) continue;
    text += std::string("  ") + entry.variable + "=" + VariableSetting(entry);
    if (++onLine == variablesPerLine) {
      text += "\n";
      onLine = 0;
    }
  }
  // Ends a line that is not full. The table names ten variables, so three lines of three are
  // followed by one with a single variable.
  if (onLine != 0) text += "\n";
  std::string notSettings;
  // The exceptions are gathered from the table through InSettingsFile, the same test SettingNamed
  // uses, so the help and the reading of the file cannot disagree.
  for (const PlayerOption& entry : optionTable) {
    if (InSettingsFile(entry)) continue;
    notSettings += std::string(notSettings.empty() ? "" : ", ") + "--" + entry.name;
  }
  text += "\nAnd from the settings file, under the environment, every option but\n  " +
          notSettings +
          ",\nas 'name = value' (a switch: yes or no) in ~/.config/bouncetron/bouncetron.conf;\n"
          "bouncetron(6) tells how to move the keys there too.\n";
  text += "\nKeys of the window, which the game itself never reads:\n";
  for (const WindowKey& windowKey : windowKeys) {
    text += Column(WindowKeyShownAs(windowKey), keyColumnWidth) + windowKey.whatItDoes + "\n";
  }
  return text;
}

// Whether two rows set the same thing: a window's size, given as a scale or in pixels.
bool SameSetting(const PlayerOption& one, const PlayerOption& other) {
  // The two rows are known by their functions, so another option that sets the window's size has
  // to be added here, or its variable would be read over a size given on the command line.
  const auto isWindowSize = [](const PlayerOption& entry) {
    return entry.applyValue == TakeWindowScale || entry.applyValue == TakeWindowSize;
  };
  // Rows are compared by address: both must be references into optionTable, as a copy of a row
  // would not equal it.
  return &one == &other || (isWindowSize(one) && isWindowSize(other));
}

// given holds places in optionTable. With --window-size on the command line,
// BOUNCETRON_WINDOW_SCALE counts as given too and is not looked up; otherwise even a bad scale
// there would stop the program.
bool GivenOnCommandLine(const PlayerOption& entry, const std::vector<size_t>& given) {
  for (const size_t index : given) {
    if (SameSetting(entry, optionTable[index])) return true;
  }
  return false;
}

// Stops at the first bad variable and returns the message for it, leaving options with what was
// read until then; the caller gives up on any message.
std::string ReadEnvironment(const char* (*lookup)(const char*), const std::vector<size_t>& given,
                            PlayerOptions& options) {
  // The switches before the values, so that of two bad settings the switch is the one named.
  for (const OptionKind kind : {OptionKind::Switch, OptionKind::Value}) {
    for (const PlayerOption& entry : optionTable) {
      if (entry.kind != kind || entry.variable == nullptr) continue;
      if (GivenOnCommandLine(entry, given)) continue;
      const char* text = lookup(entry.variable);
      // A variable set to nothing counts as not set, for switches and values alike.
      if (text == nullptr || *text == '\0') continue;
      const std::string shown = std::string(" (not '") + text + "')";
      if (kind == OptionKind::Switch) {
        // The variable's value goes into the field as it is, without switchValue:
        // BOUNCETRON_PAUSE_ON_FOCUS_LOSS=0 stores false, the same as --no-pause-on-focus-loss. The
        // settings file goes by the option's name instead, so there the same is written as yes.
        if (!ParseSwitch(text, options.*entry.switchField)) {
          return std::string(entry.variable) + " takes 1 or 0 (yes or no)" + shown;
        }
      } else {
        const std::string wrong = entry.applyValue(text, options);
        // The answers of applyValue start with a space, so the name goes straight before them:
        // "BOUNCETRON_VOLUME takes a whole number from 0 to 100 (not '200')".
        if (!wrong.empty()) return entry.variable + wrong + shown;
      }
    }
  }
  return "";
}

// The name must match exactly, case included. An option the file does not take, such as host,
// gives nullptr just like an unknown name.
const PlayerOption* SettingNamed(const std::string& name) {
  for (const PlayerOption& entry : optionTable) {
    if (InSettingsFile(entry) && name == entry.name) return &entry;
  }
  return nullptr;
}

// The file's lines in their order, so that of a scale and a size the later wins, as on the
// command line. A bad line leaves its setting as it was.
void ReadFileSettings(std::span<const FileSetting> fileSettings, const std::string& path,
                      std::vector<std::string>* faults, PlayerOptions& options) {
  for (const FileSetting& setting : fileSettings) {
    const PlayerOption* entry = SettingNamed(setting.name);
    std::string wrong;
    if (entry == nullptr) {
      wrong = "no setting '" + setting.name + "'";
    } else if (entry->kind == OptionKind::Switch) {
      bool given = false;
      if (ParseSwitch(setting.value, given)) {
        // yes means what giving the option means: "no-pause-on-focus-loss = yes" stores its
        // switchValue, false, and "= no" stores true.
        options.*entry->switchField = given ? entry->switchValue : !entry->switchValue;
      } else {
        wrong = setting.name + " takes yes or no";
      }
    } else {
      // Tried on a copy, because a refused value may already have changed something: "800x100"
      // sets the width before its height fails.
      PlayerOptions trial = options;
      wrong = entry->applyValue(setting.value, trial);
      if (wrong.empty()) {
        options = trial;
      } else {
        wrong = setting.name + wrong;
      }
    }
    // Without a list for the faults, bad lines are still skipped, only silently.
    if (wrong.empty() || faults == nullptr) continue;
    if (entry != nullptr) wrong += " (not '" + setting.value + "'), so it keeps its default";
    faults->push_back(FileFault(path, setting.line, wrong));
  }
}

}  // namespace

// value is left alone when the text is none of these words; the empty text is refused as well.
bool ParseSwitch(const std::string& text, bool& value) {
  for (const char* yes : {"1", "yes", "true", "on"}) {
    if (strcasecmp(text.c_str(), yes) == 0) {
      value = true;
      return true;
    }
  }
  for (const char* no : {"0", "no", "false", "off"}) {
    if (strcasecmp(text.c_str(), no) == 0) {
      value = false;
      return true;
    }
  }
  return false;
}

// Both tests are needed: reset-settings is a switch but not remembered, and Help, Version and
// Words stay out by their kind whatever their remembered says.
bool InSettingsFile(const PlayerOption& entry) {
  return entry.remembered && (entry.kind == OptionKind::Switch || entry.kind == OptionKind::Value);
}

std::span<const PlayerOption> PlayerOptionTable() {
  return optionTable;
}

// For a switch this is the value with the same effect as the option, so the help shows
// BOUNCETRON_PAUSE_ON_FOCUS_LOSS=0 beside --no-pause-on-focus-loss.
std::string VariableSetting(const PlayerOption& entry) {
  if (entry.kind == OptionKind::Switch) return entry.switchValue ? "1" : "0";
  return entry.argument != nullptr ? entry.argument : "";
}

// --help and --version return as soon as they are met, before the file or the environment is read,
// so a bad variable cannot keep the help away. A mistake earlier on the command line still comes
// first: "--volume 200 --help" is bad usage.
OptionsResult ParsePlayerOptions(int argc, char** argv, const char* (*lookup)(const char*),
                                 PlayerOptions& options, std::span<const FileSetting> fileSettings,
                                 const std::string& filePath,
                                 std::vector<std::string>* fileFaults) {
  options = PlayerOptions{};
  optind = 0;  // glibc: start afresh, whatever an earlier parse left behind
  opterr = 0;  // the messages below name the program and the option the player typed
  const std::vector<option> longOptions = GetoptTable();
  // The command line is read first, to know what it gives; it is taken last, over the rest.
  struct Given {
    size_t index;
    std::string value;
  };
  std::vector<Given> commandLine;
  std::vector<size_t> givenIndices;
  // The option whose words are being read, or nullptr when a bare word has no place.
  const PlayerOption* takingWords = nullptr;
  for (;;) {
    // optind is 0 only before the first call, when reading starts at argv[1].
    const int previous = optind > 0 ? optind : 1;
    // "-": no permuting, each word in its place, so argv[previous] is the option just read;
    // ":": a missing value is told apart from an unknown option.
    const int id = getopt_long(argc, argv, "-:h", longOptions.data(), nullptr);
    if (id == -1) break;
    const std::string typed = previous < argc ? argv[previous] : "";
    // In the "-" mode a word that is no option comes back as 1, with the word in optarg.
    if (id == 1) {
      const std::string word = optarg != nullptr ? optarg : "";
      if (takingWords == nullptr) return Bad("unexpected argument '" + word + "'");
      // Words go into options at once, during this first pass. Nothing read later overwrites them
      // that way, since options of this kind are read neither from the environment nor from the
      // settings file.
      const std::string wrong = takingWords->applyValue(word, options);
      if (!wrong.empty()) return Bad(std::string("--") + takingWords->name + wrong);
      continue;
    }
    // Any further option ends the list of words: in "--host 5000 --mute 6000" the 6000 is an
    // unexpected argument.
    takingWords = nullptr;
    if (id == ':') return Bad(typed + " needs a value");
    if (id == '?') return Bad("unknown option '" + typed + "'");
    if (id == helpShortId) return {OptionsOutcome::ShowAndExit, HelpText()};
    const size_t index = static_cast<size_t>(id - firstOptionId);
    const PlayerOption& entry = optionTable[index];
    switch (entry.kind) {
      case OptionKind::Help:
        return {OptionsOutcome::ShowAndExit, HelpText()};
      case OptionKind::Version:
        return {OptionsOutcome::ShowAndExit, std::string("bouncetron ") + gameVersion + "\n"};
      case OptionKind::Switch:
        break;
      case OptionKind::Words:
        takingWords = &entry;
        // The empty word stands for the option itself, as --host may have no PORT after it.
        entry.applyValue("", options);
        break;
      case OptionKind::Value: {
        const std::string value = optarg != nullptr ? optarg : "";
        // Only a check, so that a bad value is reported with the option as typed. The last loop
        // applies the value again and ignores the answer, so an applyValue must judge the value
        // alone, not what options already holds.
        PlayerOptions trial;
        const std::string wrong = entry.applyValue(value, trial);
        if (!wrong.empty()) {
          // Cuts "--volume=200" to "--volume"; with the value as a separate word there is no '='
          // and the whole text stays.
          return Bad(typed.substr(0, typed.find('=')) + wrong + " (not '" + value + "')");
        }
        commandLine.push_back({index, value});
        break;
      }
    }
    if (entry.kind == OptionKind::Switch) commandLine.push_back({index, ""});
    givenIndices.push_back(index);
  }
  // Ordinary words were handed over in the loop, so what is left here came after a "--", which
  // ends getopt_long's reading.
  if (optind < argc) return Bad("unexpected argument '" + std::string(argv[optind]) + "'");

  bool reset = false;
  // Has to be known before the file's settings are applied: with --reset-settings they are passed
  // over, and so are the faults in them.
  for (const Given& given : commandLine) {
    if (optionTable[given.index].switchField == &PlayerOptions::resetSettings) reset = true;
  }
  if (!reset) ReadFileSettings(fileSettings, filePath, fileFaults, options);
  const std::string environmentError = ReadEnvironment(lookup, givenIndices, options);
  if (!environmentError.empty()) return Bad(environmentError);
  // In the order typed, so the later of two wins: "--window-scale 2 --window-size 800x600" ends
  // with scale 0 and 800 by 600.
  for (const Given& given : commandLine) {
    const PlayerOption& entry = optionTable[given.index];
    if (entry.kind == OptionKind::Switch) {
      options.*entry.switchField = entry.switchValue;
    } else {
      entry.applyValue(given.value, options);
    }
  }
  // Comes last because --record-match and --play-match reach options only in the loop above, while
  // the network options were set in the first pass.
  const std::string netWrong = CheckNetOptions(options);
  if (!netWrong.empty()) return Bad(netWrong);
  return {};
}
