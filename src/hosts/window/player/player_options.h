// The window's options, from the command line and the environment: how the window starts,
// how loud the sound starts, whether losing focus pauses, and which FM emulation to use.
// None of them changes what the game does.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "hosts/window/player/settings_file.h"
#include "hosts/window/display/picture_filter.h"

struct PlayerOptions {
  bool fullscreen = false;
  int windowScale = 0;  // a multiple of 320 x 240; 0: the largest that fits the desktop
  int windowWidth = 0;  // an exact size instead, when not 0
  int windowHeight = 0;
  bool integerScaling = false;  // whole-number pixels with borders, not the smooth fill
  PictureFilter filter = PictureFilter::Crisp;
  int volumePercent = 100;
  bool muted = false;
  bool pauseOnFocusLoss = true;
  std::string fmCore;          // "" leaves the emulator's own choice
  bool resetSettings = false;  // this run forgets the settings file, and removes it
  // Network play and match recordings, for this run only.
  bool netHost = false;
  int netPort = -1;       // -1: the usual port; 0: any free one
  bool netGuest = false;  // --join or --watch
  bool netWatch = false;
  std::string netAddress;  // --join's or --watch's ADDRESS[:PORT]
  std::string netCode;     // the code as typed
  std::string recordMatch;
  std::string playMatch;
  // The pacer's tick reads rest now and then instead of spinning.
  bool spareCpu = false;
};

// Words: an option followed by words of its own (--join ADDRESS CODE); its applyValue takes ""
// for the option itself, then each word, and the whole is checked once all are read.
enum class OptionKind { Switch, Value, Help, Version, Words };

struct PlayerOption {
  const char* name;      // without the "--"
  const char* argument;  // how the help shows its value; nullptr for an option without one
  const char* variable;  // the environment variable that sets it too; nullptr for none
  const char* help;      // its lines in --help, apart by '\n'
  OptionKind kind;
  // A switch: the setting the option sets to switchValue, and its variable to 1 or 0 given.
  bool PlayerOptions::*switchField;
  bool switchValue;
  // A value: takes it into options, or says what it must be (" takes ..."), after the name.
  std::string (*applyValue)(const std::string& value, PlayerOptions& options);
  // Whether the settings file keeps it, as a line "name = value" (a switch: yes or no). What
  // a run does once (help, a network game, a match played back) is not remembered.
  bool remembered = true;
};

// The window's options, in the order of --help. This table is the only place they are written
// down: getopt_long's table, the environment's names and --help are made from it, and a test
// holds the manual and the README to it.
std::span<const PlayerOption> PlayerOptionTable();

// How the help shows an option's variable set: the switch's 1 or 0, or the option's value.
std::string VariableSetting(const PlayerOption& entry);

enum class OptionsOutcome { Run, ShowAndExit, BadUsage };

struct OptionsResult {
  OptionsOutcome outcome = OptionsOutcome::Run;
  std::string text;  // the help or version text (stdout), or what was wrong (stderr)
};

// The options the settings file takes, in the table's order.
bool InSettingsFile(const PlayerOption& entry);

// Takes the settings file's lines, then the environment over them, then the command line
// over both. A setting the command line gives is not read from the other two, so a bad
// variable or line for it does no harm; any other bad variable is bad usage, while a bad file
// line only adds a fault to fileFaults (its setting keeps its default). lookup stands for
// getenv. getopt_long keeps state of its own; this resets it before it starts.
OptionsResult ParsePlayerOptions(int argc, char** argv, const char* (*lookup)(const char*),
                                 PlayerOptions& options,
                                 std::span<const FileSetting> fileSettings = {},
                                 const std::string& filePath = "",
                                 std::vector<std::string>* fileFaults = nullptr);

// A switch's value as the command line's variables and the settings file take it: 1/0,
// true/false, yes/no or on/off, in any case.
bool ParseSwitch(const std::string& text, bool& value);

inline constexpr int badUsageStatus = 2;
