// The name screens before a match, and the scoreboard labels built from what was typed.
#include <string>

#include "display/glyph_font.h"
#include "display/name_field.h"
#include "machine/screen.h"
#include "screens/setup_screens.h"
#include "shell/game_state.h"

namespace {

constexpr int16_t nameLength = 10;
constexpr std::size_t labelWidth = 10;

// Padded or cut to the label width, then the colon.
void FinishLabel(std::string& label) {
  if (label.size() < labelWidth) label.resize(labelWidth, ' ');
  label = label.substr(0, labelWidth) + ":";
}

}  // namespace

void FinishPlayerLabels() {
  MatchState& m = matchState;
  // Only a name never typed gets a default; a name of spaces is kept as it is.
  if (m.rightLabel.empty()) m.rightLabel = "Rolf T";
  if (m.leftLabel.empty()) m.leftLabel = "ZOX Racer";
  FinishLabel(m.leftLabel);
  FinishLabel(m.rightLabel);
}

void AskTwoPlayerNames() {
  MatchState& m = matchState;
  ClearScreen();
  DrawText("Player 1 : ", 0, 10, 1, 1, 1, 128);
  m.leftLabel = ReadNameField(nameLength, 98, 10);
  // Eight pixels further left, so the slant lines this prompt up under the first one.
  DrawText("Player 2 : ", -8, 30, 1, 1, 1, 128);
  m.rightLabel = ReadNameField(nameLength, 98, 30);
  m.leftName = m.leftLabel;
  m.rightName = m.rightLabel;
  FinishPlayerLabels();
  AskShowControls();
}

void AskOnePlayerName() {
  MatchState& m = matchState;
  ClearScreen();
  DrawText("What is your name : ", 0, 0, 1, 1, 1, 128);
  m.leftLabel = ReadNameField(nameLength, 175, 0);
  m.leftName = m.leftLabel;
  m.rightLabel = "Computer";
  m.rightName = "Computer";
  FinishPlayerLabels();
  AskShowControls();
}
