// Test support for the match and the setup screens: a fresh program on the headless host,
// already on the graphics screen with its sprites built, and a pacer that costs no time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/glyph_font.h"
#include "display/palette.h"
#include "hosts/replay/replay_host.h"
#include "machine/screen.h"
#include "match/pacer.h"
#include "match/sprites.h"
#include "shell/game_state.h"
#include "shell/program.h"
#include "support/headless.h"

// A loop that waits for a key the test never queued, or one that never ends, must fail the
// test rather than hang it.
inline void AbortOnRunaway() {
  std::fprintf(stderr, "the game ran out of queued keys or virtual time\n");
  std::abort();
}

inline void BeginMachine(int64_t maxVirtualNs = 5'000'000'000,
                         const std::vector<ReplayStep>& steps = {}) {
  ReplayOptions options;
  options.maxVirtualNs = maxVirtualNs;
  ReplayBeginProgram(AbortOnRunaway, options, steps);
}

// Every printable character a solid 9 x 9 block, so any text leaves pixels behind.
inline void LoadBlockFont() {
  glyphFont.fill(0);
  for (int code = 32; code < 127; ++code) {
    for (int i = 0; i < 81; ++i) {
      const int at = GlyphBlockStart(code) + i;
      if (at >= 0 && at < glyphFontBytes) glyphFont[static_cast<size_t>(at)] = 1;
    }
  }
}

// The state a match starts from, with the pacer already calibrated and set to no delay.
inline void SetUpMatchStart() {
  SetStartSettings();
  StartGraphicsScreen();
  ClearScreen();  // the paddles drawn for the sprites; a match starts on an empty court
  LoadMatchPalette();
  gameSettings.mode = 2;
  gameSettings.gameSpeed = 0.0f;
  pacerState.calibrationCount = 540;
  pacerState.tickSnapshot = 256.0f;
  matchState.leftLabel = "ZOX Racer :";
  matchState.rightLabel = "Rolf T    :";
}

// The record's codes by name, for the cases' printouts.
inline const char* MotionName(int16_t motion) {
  switch (motion) {
    case Up:
      return "Up";
    case Down:
      return "Down";
    case Stop:
      return "Stop";
  }
  return "NoMotion";
}

inline const char* DirectionName(int16_t direction) {
  switch (direction) {
    case UpLeft:
      return "UpLeft";
    case UpRight:
      return "UpRight";
    case DownLeft:
      return "DownLeft";
    case DownRight:
      return "DownRight";
  }
  return "NoDirection";
}

class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BeginMachine();
    SetUpMatchStart();
  }
};

inline int CountPixels(int x1, int y1, int x2, int y2, int colour) {
  int count = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) count += ReadPixel(x, y) == colour ? 1 : 0;
  }
  return count;
}
