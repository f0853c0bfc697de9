// The speed screen: "+" and "-" change gameSpeed while a ball bounces in a box, paced and
// with music exactly as in a rally, so the player sees the new pace at once.
#include <string>

#include "display/glyph_font.h"
#include "display/palette.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "match/pacer.h"
#include "match/sprites.h"
#include "music/sequencer.h"
#include "screens/setup_screens.h"
#include "screens/speed_ball.h"
#include "shell/game_state.h"

namespace {

constexpr float slowestSpeed = 5.0f;
constexpr float fastestSpeed = 0.0f;

}  // namespace

void SpeedScreen() {
  ClearScreen();
  DrawText("Speed Select", 50, 10, 2, 3, 3, 0);
  RewindSong();
  DrawText("Use the + and - keys to slow down", 10, 45, 1, 1, 5, 128);
  DrawText("and speed up the ball, respectively.", 1, 60, 1, 1, 5, 128);
  LoadBallColours();
  SetPaletteEntry(255, 0, 53, 0);
  DrawBox(2, 80, 317, 199, 255);

  SpeedBall ball = SpeedBallAtStart();
  // This loop steps the music and the pacer, so it polls without yielding.
  for (;;) {
    // The sprite's own black margin wipes its previous copy.
    PutSprite(ballSprite, ball.x, ball.y);
    StepSpeedBall(&ball);
    MusicTick();
    FramePacer(gameSettings.gameSpeed);
    const std::string key = PollKey();
    if (key == "+") {
      if (gameSettings.gameSpeed < slowestSpeed) gameSettings.gameSpeed += 1.0f;
    } else if (key == "-") {
      if (gameSettings.gameSpeed > fastestSpeed) gameSettings.gameSpeed -= 1.0f;
    } else if (key == enterKey || key == escapeKey) {
      ClearScreen();
      // The menu that follows must be silent.
      RewindSong();
      return;
    }
  }
}
