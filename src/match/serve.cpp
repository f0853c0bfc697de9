// The match reset, the serve with its scoreboard and "Ready?" wait, and the match end with
// its play-again question.
#include "match/serve.h"

#include "display/glyph_font.h"
#include "display/palette.h"
#include "machine/clock.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "match/sprites.h"
#include "music/fm_chip.h"
#include "music/sequencer.h"

namespace {

constexpr int16_t winningScore = 7;

// A score as text: one space, then its digits.
std::string ScoreText(int16_t score) {
  return " " + std::to_string(score);
}

void PlaceForServe() {
  MatchState& m = matchState;
  m.ballDirection = static_cast<int16_t>(1 + static_cast<int>(4 * RandomUnit()));
  m.ballY = 100;
  m.ballX = 152;
  m.leftPaddleX = 0;
  m.leftPaddleY = 89;
  m.rightPaddleX = 308;
  m.rightPaddleY = 89;
  m.leftMotion = Stop;
  m.rightMotion = Stop;
}

}  // namespace

void ResetMatch() {
  MatchState& m = matchState;
  m.ballStep = 1;
  m.paddleTop = 11;
  m.paddleBottom = 156;
  m.ballTop = 11;
  m.ballBottom = 182;
  m.ballLeft = 9;
  m.ballRight = 293;
  m.leftPaddleX = 0;
  m.leftPaddleY = 89;
  m.rightPaddleX = 308;
  m.rightPaddleY = 89;
  m.leftScore = 0;
  m.rightScore = 0;
}

std::string ScoreboardLine() {
  const MatchState& m = matchState;
  return m.leftLabel + ScoreText(m.leftScore) + std::string(10, ' ') + m.rightLabel +
         ScoreText(m.rightScore);
}

Transfer Serve() {
  const MatchState& m = matchState;
  // The win is noticed here, so no rally frame is ever played with a side on 7.
  if (m.rightScore == winningScore || m.leftScore == winningScore) return ShowMatchEnd();
  ClearScreen();
  MoveTextCursor(1, 1);
  PrintText(ScoreboardLine());
  PlaceForServe();
  PutSprite(leftPaddleSprite, m.leftPaddleX, m.leftPaddleY);
  PutSprite(rightPaddleSprite, m.rightPaddleX, m.rightPaddleY);
  PutSprite(ballSprite, m.ballX, m.ballY);
  DrawCourtLines();
  SetPaletteEntry(255, 63, 0, 0);
  MoveTextCursor(10, 18);
  PrintText("Ready?");
  // The music plays on while the players get ready, so this wait polls without yielding.
  // Whatever key ends it is dropped: both paddles start the rally standing still.
  std::string key;
  do {
    MusicTick();
    key = PollKey();
  } while (key.empty());
  MoveTextCursor(10, 18);
  PrintText("      ");
  // Blanking the prompt took a piece of the centre line with it.
  DrawCourtLines();
  return Transfer::Continue;
}

Transfer ShowMatchEnd() {
  const MatchState& m = matchState;
  AllKeysOff();
  ClearScreen();
  const std::string& champion = m.rightScore == winningScore ? m.rightName : m.leftName;
  LoadColourRamps();
  DrawText("Game Over!", 20, 10, 3, 3, 4, 0);
  DrawText(champion + " is the Pong Champion!", 2, 50, 1, 3, 3, 63);
  DrawText("Play Again?  (Y/N) ", 70, 90, 1, 1, 5, 128);
  const char answer = WaitKeyChar();
  if (answer == 'N' || answer == 'n') {
    ClearScreen();
    SetTextMode();
    return Transfer::ExitProgram;
  }
  return Transfer::EnterMainMenu;
}
