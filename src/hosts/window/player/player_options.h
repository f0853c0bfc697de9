// The window's options, from the command line and the environment: how the window starts,
// how loud the sound starts, whether losing focus pauses, and which FM emulation to use.
// None of them changes what the game does.
#pragma once

#include <string>
#include <vector>

struct PlayerOptions {
  bool fullscreen = false;
  int windowScale = 0;  // a multiple of 320 x 240; 0: the largest that fits the desktop
  int windowWidth = 0;  // an exact size instead, when not 0
  int windowHeight = 0;
  bool integerScaling = false;  // whole-number pixels with borders, not the smooth fill
  int volumePercent = 100;
  bool muted = false;
  bool pauseOnFocusLoss = true;
  std::string fmCore;  // "" leaves the emulator's own choice
};

enum class OptionsOutcome { Run, ShowAndExit, BadUsage };

struct OptionsResult {
  OptionsOutcome outcome = OptionsOutcome::Run;
  std::string text;  // the help or version text (stdout), or what was wrong (stderr)
};

// Reads the environment first, then the command line over it. lookup stands for getenv.
// getopt_long permutes argv and keeps state of its own; this resets it before it starts.
OptionsResult ParsePlayerOptions(int argc, char** argv, const char* (*lookup)(const char*),
                                 PlayerOptions& options);

inline constexpr int badUsageStatus = 2;

// The long options' names, without their dashes, as the command line takes them.
std::vector<std::string> PlayerOptionNames();
