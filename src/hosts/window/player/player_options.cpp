// The window's options: getopt_long over the command line, after the same settings were
// read from the environment, so that a launcher, a desktop entry or a shell can set either.
#include "hosts/window/player/player_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>

#include "build_settings.h"

namespace {

constexpr int largestWindowScale = 16;
constexpr int smallestWindowWidth = 320;
constexpr int smallestWindowHeight = 240;
constexpr int largestWindowSide = 16384;

const char* const helpText =
    "usage: bouncetron [OPTION]...\n"
    "Bouncetron, a two-paddle ball game with FM music in the manner of the DOS era.\n"
    "\n"
    "  --fullscreen              start in full screen\n"
    "  --window-scale N          start in a window N times 320 x 240 (N from 1 to 16)\n"
    "  --window-size WxH         start in a window of W x H pixels (at least 320x240)\n"
    "  --integer-scaling         draw every pixel of the game as the same whole number of\n"
    "                            screen pixels, with black borders, instead of filling the\n"
    "                            window (crisp either way)\n"
    "  --volume PERCENT          the volume to start with, 0 to 100 (default 100)\n"
    "  --mute                    start with the sound muted\n"
    "  --no-pause-on-focus-loss  play on when the window loses the focus\n"
    "  --fm-core NAME            the emulation of the FM chip: nuked or mame\n"
    "  --help                    show this help and leave\n"
    "  --version                 show the version and leave\n"
    "\n"
    "The same settings from the environment (the command line wins):\n"
    "  BOUNCETRON_FULLSCREEN=1  BOUNCETRON_WINDOW_SCALE=N  BOUNCETRON_WINDOW_SIZE=WxH\n"
    "  BOUNCETRON_INTEGER_SCALING=1  BOUNCETRON_VOLUME=PERCENT  BOUNCETRON_MUTE=1\n"
    "  BOUNCETRON_PAUSE_ON_FOCUS_LOSS=0  BOUNCETRON_FM_CORE=NAME\n"
    "\n"
    "Keys of the window, which the game itself never reads:\n"
    "  Pause        pause and resume (losing the focus pauses too)\n"
    "  F8           mute and unmute\n"
    "  F9, F10      volume down, up\n"
    "  F11          full screen and back (as Alt+Enter)\n"
    "  F12          screenshot (as Print Screen), into the pictures folder\n"
    "  Shift+F12    start and stop recording the music as WAV and VGM, into the music folder\n";

enum OptionId : int {
  helpId = 'h',
  versionId = 256,
  fullscreenId,
  windowScaleId,
  windowSizeId,
  integerScalingId,
  volumeId,
  muteId,
  noPauseOnFocusLossId,
  fmCoreId,
};

const option longOptions[] = {
    {"help", no_argument, nullptr, helpId},
    {"version", no_argument, nullptr, versionId},
    {"fullscreen", no_argument, nullptr, fullscreenId},
    {"window-scale", required_argument, nullptr, windowScaleId},
    {"window-size", required_argument, nullptr, windowSizeId},
    {"integer-scaling", no_argument, nullptr, integerScalingId},
    {"volume", required_argument, nullptr, volumeId},
    {"mute", no_argument, nullptr, muteId},
    {"no-pause-on-focus-loss", no_argument, nullptr, noPauseOnFocusLossId},
    {"fm-core", required_argument, nullptr, fmCoreId},
    {nullptr, 0, nullptr, 0},
};

OptionsResult Bad(const std::string& message) {
  return {OptionsOutcome::BadUsage,
          "bouncetron: " + message + "\nTry 'bouncetron --help' for the options.\n"};
}

bool ParseWhole(const std::string& text, int lowest, int highest, int& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < lowest || parsed > highest) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
  const size_t cross = text.find_first_of("xX");
  if (cross == std::string::npos) return false;
  return ParseWhole(text.substr(0, cross), smallestWindowWidth, largestWindowSide, width) &&
         ParseWhole(text.substr(cross + 1), smallestWindowHeight, largestWindowSide, height);
}

bool ParseSwitch(const std::string& text, bool& value) {
  for (const char* yes : {"1", "yes", "true", "on"}) {
    if (text == yes) {
      value = true;
      return true;
    }
  }
  for (const char* no : {"0", "no", "false", "off"}) {
    if (text == no) {
      value = false;
      return true;
    }
  }
  return false;
}

// One setting with its value, from whichever source named it ("--volume" or
// "BOUNCETRON_VOLUME"); "" when it went in.
std::string ApplyValue(OptionId id, const std::string& source, const std::string& value,
                       PlayerOptions& options) {
  const std::string given = " (not '" + value + "')";
  switch (id) {
    case windowScaleId:
      if (!ParseWhole(value, 1, largestWindowScale, options.windowScale)) {
        return source + " takes a whole number from 1 to 16" + given;
      }
      options.windowWidth = 0;
      options.windowHeight = 0;
      return "";
    case windowSizeId:
      if (!ParseWindowSize(value, options.windowWidth, options.windowHeight)) {
        return source + " takes WIDTHxHEIGHT, at least 320x240 and at most 16384x16384" + given;
      }
      options.windowScale = 0;
      return "";
    case volumeId:
      if (!ParseWhole(value, 0, 100, options.volumePercent)) {
        return source + " takes a whole number from 0 to 100" + given;
      }
      return "";
    case fmCoreId:
      if (value != "nuked" && value != "mame") return source + " takes nuked or mame" + given;
      options.fmCore = value;
      return "";
    default:
      return source + " takes no value";
  }
}

struct SwitchVariable {
  const char* name;
  bool PlayerOptions::*field;
};

struct ValueVariable {
  const char* name;
  OptionId id;
};

std::string ReadEnvironment(const char* (*lookup)(const char*), PlayerOptions& options) {
  const SwitchVariable switches[] = {
      {"BOUNCETRON_FULLSCREEN", &PlayerOptions::fullscreen},
      {"BOUNCETRON_INTEGER_SCALING", &PlayerOptions::integerScaling},
      {"BOUNCETRON_MUTE", &PlayerOptions::muted},
      {"BOUNCETRON_PAUSE_ON_FOCUS_LOSS", &PlayerOptions::pauseOnFocusLoss},
  };
  for (const SwitchVariable& variable : switches) {
    const char* text = lookup(variable.name);
    if (text == nullptr || *text == '\0') continue;
    if (!ParseSwitch(text, options.*variable.field)) {
      return std::string(variable.name) + " takes 1 or 0 (yes or no)" + " (not '" + text + "')";
    }
  }
  // The size after the scale, so that a size set beside a scale is the one kept.
  const ValueVariable values[] = {
      {"BOUNCETRON_WINDOW_SCALE", windowScaleId},
      {"BOUNCETRON_WINDOW_SIZE", windowSizeId},
      {"BOUNCETRON_VOLUME", volumeId},
      {"BOUNCETRON_FM_CORE", fmCoreId},
  };
  for (const ValueVariable& variable : values) {
    const char* text = lookup(variable.name);
    if (text == nullptr || *text == '\0') continue;
    const std::string error = ApplyValue(variable.id, variable.name, text, options);
    if (!error.empty()) return error;
  }
  return "";
}

}  // namespace

std::vector<std::string> PlayerOptionNames() {
  std::vector<std::string> names;
  for (const option* known = longOptions; known->name != nullptr; ++known) {
    names.push_back(known->name);
  }
  return names;
}

OptionsResult ParsePlayerOptions(int argc, char** argv, const char* (*lookup)(const char*),
                                 PlayerOptions& options) {
  options = PlayerOptions{};
  const std::string environmentError = ReadEnvironment(lookup, options);
  if (!environmentError.empty()) return Bad(environmentError);

  optind = 0;  // glibc: start afresh, whatever an earlier parse left behind
  opterr = 0;  // the messages below name the program and the option the player typed
  for (;;) {
    const int previous = optind > 0 ? optind : 1;
    // "+": no permuting, so argv[previous] is the option just read; ":": a missing value is
    // told apart from an unknown option.
    const int id = getopt_long(argc, argv, "+:h", longOptions, nullptr);
    if (id == -1) break;
    const std::string typed = previous < argc ? argv[previous] : "";
    switch (id) {
      case helpId:
        return {OptionsOutcome::ShowAndExit, helpText};
      case versionId:
        return {OptionsOutcome::ShowAndExit, std::string("bouncetron ") + gameVersion + "\n"};
      case fullscreenId:
        options.fullscreen = true;
        break;
      case integerScalingId:
        options.integerScaling = true;
        break;
      case muteId:
        options.muted = true;
        break;
      case noPauseOnFocusLossId:
        options.pauseOnFocusLoss = false;
        break;
      case ':':
        return Bad(typed + " needs a value");
      case '?':
        return Bad("unknown option '" + typed + "'");
      default: {
        const std::string name = typed.substr(0, typed.find('='));
        const std::string error =
            ApplyValue(static_cast<OptionId>(id), name, optarg != nullptr ? optarg : "", options);
        if (!error.empty()) return Bad(error);
        break;
      }
    }
  }
  if (optind < argc) return Bad("unexpected argument '" + std::string(argv[optind]) + "'");
  return {};
}
