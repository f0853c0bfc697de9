// The two program-wide records that outlive a single screen, and the transfers by which
// a screen tells the shell's loop where control goes next.
#pragma once

#include <cstdint>
#include <string>

enum BallDirection : int16_t { UpLeft = 1, UpRight = 2, DownLeft = 3, DownRight = 4 };
enum PaddleMotion : int16_t { Up = 1, Down = 2, Stop = 3 };

struct GameSettings {
  int16_t mode = 0;           // last chosen main-menu item, 1..7
  int16_t computerRange = 0;  // the computer mis-aims once in computerRange frames
  float gameSpeed = 0.0f;     // frame delay factor, 0.0..5.0
  int16_t pulseLevel = 0;     // blue of the centre line
  int16_t pulseRising = 0;    // 1 rising, 2 falling
  int16_t songChoice = 0;     // highlighted song of the soundtrack screen
};

struct MatchState {
  int16_t ballX = 0, ballY = 0;
  int16_t ballDirection = 0;  // BallDirection
  int16_t ballStep = 0;
  int16_t leftPaddleX = 0, rightPaddleX = 0;
  int16_t leftPaddleY = 0, rightPaddleY = 0;
  int16_t leftMotion = 0, rightMotion = 0;  // PaddleMotion
  int16_t paddleTop = 0, paddleBottom = 0;
  int16_t ballTop = 0, ballBottom = 0;
  int16_t ballLeft = 0, ballRight = 0;
  int16_t leftScore = 0, rightScore = 0;
  int16_t frameCount = 0;
  std::string leftLabel, rightLabel;
  std::string leftName, rightName;
};

extern GameSettings gameSettings;
extern MatchState matchState;

// Where control goes when a screen returns to the shell's loop. The transfers that "do not
// return" (into the main menu, the exit) are returned as values, so the stack never grows.
enum class Transfer : uint8_t {
  Continue,       // the caller carries on (a serve that did not end the match, a rally frame)
  EnterMainMenu,  // full entry: silence the chip, gameSpeed 2.0, then the menu
  ShowMainMenu,   // the menu alone, after a setup screen
  ExitProgram,    // the program ends with exit status 0
};
