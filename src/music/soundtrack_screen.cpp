// The soundtrack selection screen: the arrows move a palette highlight over the three
// songs and load each one at once, so the player hears it while choosing.
#include "music/soundtrack_screen.h"

#include <string>

#include "display/glyph_font.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "shell/game_state.h"

namespace {

constexpr int firstTitleEntry = 190;
constexpr int lastHighlightEntry = 194;

void Highlight(int entry) {
  for (int e = firstTitleEntry; e <= lastHighlightEntry; ++e) SetPaletteEntry(e, 13, 13, 0);
  SetPaletteEntry(entry, 50, 50, 0);
}

}  // namespace

void SoundtrackScreen() {
  Highlight(firstTitleEntry);
  ClearScreen();
  gameSettings.songChoice = 1;
  LoadSong(soundtrackSongFiles[0]);

  DrawText("Pick a song foo", 22, 10, 2, 3, 3, 0);
  DrawText("In the Hall of the Mountain King", -15, 60, 1, 2, 1, 190);
  DrawText("Moonlight Sonata", -20, 90, 2, 2, 1, 191);
  DrawText("Groovy Song", 10, 120, 2, 2, 1, 192);
  const std::string hint =
      std::string("Use the ") + char(24) + " and " + char(25) + " keys to choose.";
  DrawText(hint, 20, 160, 1, 1, 5, 128);
  DrawText("Press Enter or Escape to leave.", 20, 175, 1, 1, 5, 128);

  // The music plays only while this loop steps it, so it polls without giving the
  // processor away.
  for (;;) {
    MusicTick();
    const std::string key = UpperCaseKey(PollKey());
    if (key.empty()) continue;
    if (key == upArrowKey) {
      gameSettings.songChoice =
          static_cast<int16_t>(gameSettings.songChoice > 1 ? gameSettings.songChoice - 1 : 3);
    } else if (key == downArrowKey) {
      gameSettings.songChoice =
          static_cast<int16_t>(gameSettings.songChoice < 3 ? gameSettings.songChoice + 1 : 1);
    } else if (key == enterKey || key == escapeKey) {
      break;
    } else {
      continue;
    }
    Highlight(firstTitleEntry - 1 + gameSettings.songChoice);
    LoadSong(soundtrackSongFiles[gameSettings.songChoice - 1]);
  }
  RewindSong();
}
