// Draws the preview sheet through the game's own screen model, palette loads and DrawText,
// so the sheet shows the glyphs exactly as the player will see them.
#include "font_preview.h"

#include <algorithm>

#include "display/glyph_font.h"
#include "display/name_field.h"
#include "display/palette.h"
#include "hosts/replay/replay_host.h"
#include "machine/keyboard.h"
#include "machine/screen.h"
#include "match/serve.h"
#include "screens/setup_screens.h"
#include "shell/game_state.h"
#include "shell/main_menu.h"
#include "writers/png_writer.h"

namespace {

struct ScreenText {
  std::string text;
  int16_t x, y, xStep, yStep, style, colour;
};

// The palette a screen is seen over: what the game has loaded by the time it is drawn.
enum class PaletteMoment { GlyphGrid, Menu, Soundtrack, Speed, MatchEnd };

struct NameField {
  int16_t x, y;
  std::string typed;  // keyed into the game's name field
};

struct PreviewScreen {
  PaletteMoment palette;
  int menuItem;  // the main-menu item that leads here, highlighted in entries 190..196
  std::vector<ScreenText> texts;
  std::vector<NameField> fields;
  bool speedBox = false;
  // Drawn by the game's own code instead; a screen that then waits for a key is given one,
  // ends on it and leaves its picture standing.
  void (*gameScreen)() = nullptr;
  bool waitsForKey = true;
};

constexpr int tileGap = 4;
constexpr int tilesAcross = 4;
constexpr uint8_t gapGrey = 72;

const std::string firstName = "Marguerite";
const std::string secondName = "Jody Q";

std::string HintLine() {
  return std::string("Use the ") + char(24) + " and " + char(25) + " keys to choose.";
}

void SetMenuHighlight(int firstEntry, int lastEntry, int highlighted) {
  for (int entry = firstEntry; entry <= lastEntry; ++entry) SetPaletteEntry(entry, 13, 13, 0);
  SetPaletteEntry(highlighted, 50, 50, 0);
}

void LoadPaletteOf(const PreviewScreen& shown) {
  if (shown.palette == PaletteMoment::GlyphGrid) {
    ResetPalette();
    return;
  }
  // The start-up blacks out every entry; the menu then loads its ramps and highlights.
  for (int entry = 0; entry < 256; ++entry) SetPaletteEntry(entry, 0, 0, 0);
  LoadColourRamps();
  SetPaletteEntry(128, 0, 50, 0);
  SetMenuHighlight(190, 196, 189 + shown.menuItem);
  switch (shown.palette) {
    case PaletteMoment::Soundtrack:
      SetMenuHighlight(190, 194, 190);
      break;
    case PaletteMoment::Speed:
      LoadBallColours();
      SetPaletteEntry(255, 0, 53, 0);
      break;
    case PaletteMoment::MatchEnd:
      LoadMatchPalette();  // the screen loads its ramps over the match's palette itself
      break;
    default:
      break;
  }
}

// The game's own field draws it, fed the name and an Enter.
void DrawNameField(const NameField& field) {
  for (char key : field.typed) ReplayQueueKey(std::string(1, key));
  ReplayQueueKey(enterKey);
  ReadNameField(10, field.x, field.y);
}

// Codes 0..143 in rows of 16, each glyph doubled on a grey 18 x 18 cell so that its
// spacing inside the cell shows.
void DrawGlyphGrid() {
  constexpr int cellWidth = 20;
  constexpr int cellHeight = 22;
  constexpr int cellGrey = 8;
  constexpr int setWhite = 15;
  for (int code = 0; code < 144; ++code) {
    int left = (code % 16) * cellWidth + 1;
    int top = (code / 16) * cellHeight + 2;
    FillBox(left, top, left + 17, top + 17, cellGrey);
    for (int column = 0; column < 9; ++column) {
      for (int row = 0; row < 9; ++row) {
        if (!GlyphPixelSet(static_cast<unsigned char>(code), column, row)) continue;
        FillBox(left + 2 * column, top + 2 * row, left + 2 * column + 1, top + 2 * row + 1,
                setWhite);
      }
    }
  }
}

// The right-hand player has won.
void DrawMatchEnd() {
  matchState.rightScore = 7;
  ShowMatchEnd();
}

std::vector<PreviewScreen> GameScreens() {
  std::string printable;
  for (int code = 32; code < 127; ++code) printable += char(code);
  printable += std::string{char(24), char(25), char(26), char(27)};
  std::vector<std::string> specimenLines;
  for (size_t first = 0; first < printable.size(); first += 25) {
    specimenLines.push_back(printable.substr(first, 25));
  }
  PreviewScreen specimen{PaletteMoment::Menu, 1, {}, {}, false};
  int16_t y = 2;
  for (int16_t style : {5, 1, 2}) {
    int16_t colour = style == 2 ? 64 : (style == 1 ? 190 : 128);
    for (const std::string& line : specimenLines) {
      int16_t x = style == 1 ? static_cast<int16_t>(2 - y * 2 / 5) : 2;
      specimen.texts.push_back({line, x, y, 1, 1, style, colour});
      y += 12;
    }
    y += 4;
  }

  std::vector<PreviewScreen> screens;
  screens.push_back(specimen);
  screens.push_back({PaletteMoment::Menu, 1, {}, {}, false, DrawMainMenu, false});
  screens.push_back({PaletteMoment::Menu, 4, {}, {}, false, DifficultyScreen});
  screens.push_back({PaletteMoment::Soundtrack,
                     3,
                     {{"Pick a song foo", 22, 10, 2, 3, 3, 0},
                      {"In the Hall of the Mountain King", -15, 60, 1, 2, 1, 190},
                      {"Moonlight Sonata", -20, 90, 2, 2, 1, 191},
                      {"Groovy Song", 10, 120, 2, 2, 1, 192},
                      {HintLine(), 20, 160, 1, 1, 5, 128},
                      {"Press Enter or Escape to leave.", 20, 175, 1, 1, 5, 128}},
                     {},
                     false});
  screens.push_back({PaletteMoment::Speed,
                     5,
                     {{"Speed Select", 50, 10, 2, 3, 3, 0},
                      {"Use the + and - keys to slow down", 10, 45, 1, 1, 5, 128},
                      {"and speed up the ball, respectively.", 1, 60, 1, 1, 5, 128}},
                     {},
                     true});
  screens.push_back({PaletteMoment::Menu,
                     1,
                     {{"What is your name : ", 0, 0, 1, 1, 1, 128}},
                     {{175, 0, firstName}},
                     false});
  screens.push_back({PaletteMoment::Menu,
                     2,
                     {{"Player 1 : ", 0, 10, 1, 1, 1, 128},
                      {"Player 2 : ", -8, 30, 1, 1, 1, 128},
                      {"Do you wish to see the controls?", 10, 90, 1, 1, 5, 128}},
                     {{98, 10, firstName}, {98, 30, secondName}},
                     false});
  screens.push_back({PaletteMoment::Menu, 1, {}, {}, false, ShowOnePlayerControls});
  screens.push_back({PaletteMoment::Menu, 2, {}, {}, false, ShowTwoPlayerControls});
  screens.push_back({PaletteMoment::Menu, 6, {}, {}, false, ReadingScreen});
  screens.push_back({PaletteMoment::MatchEnd, 1, {}, {}, false, DrawMatchEnd});
  return screens;
}

void DrawScreen(const PreviewScreen& shown) {
  ClearScreen();
  LoadPaletteOf(shown);
  if (shown.gameScreen != nullptr) {
    if (shown.waitsForKey) ReplayQueueKey(enterKey);
    shown.gameScreen();
    return;
  }
  if (shown.palette == PaletteMoment::GlyphGrid) DrawGlyphGrid();
  for (const ScreenText& line : shown.texts) {
    DrawText(line.text, line.x, line.y, line.xStep, line.yStep, line.style, line.colour);
  }
  for (const NameField& field : shown.fields) DrawNameField(field);
  if (shown.speedBox) DrawBox(2, 80, 317, 199, 255);
}

}  // namespace

bool WriteFontPreview(const std::vector<uint8_t>& fontBytes, const std::string& pngPath, int scale,
                      std::string& error) {
  glyphFont.fill(0);
  std::copy_n(fontBytes.begin(), std::min<size_t>(fontBytes.size(), glyphFont.size()),
              glyphFont.begin());
  // The headless host stands in for the machine; the screens that wait read a queued key.
  ReplayOptions options;
  options.echoTextToStdout = false;
  ReplayBegin(options, {});
  SetGraphicsMode();
  matchState.leftName = firstName;
  matchState.rightName = secondName;

  std::vector<PreviewScreen> screens = GameScreens();
  screens.insert(screens.begin(), PreviewScreen{PaletteMoment::GlyphGrid, 1, {}, {}, false});
  int tilesDown = (static_cast<int>(screens.size()) + tilesAcross - 1) / tilesAcross;
  int sheetWidth = tilesAcross * screenWidth + (tilesAcross + 1) * tileGap;
  int sheetHeight = tilesDown * screenHeight + (tilesDown + 1) * tileGap;
  std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight * 3, gapGrey);

  for (size_t index = 0; index < screens.size(); ++index) {
    DrawScreen(screens[index]);
    std::vector<uint8_t> rgb = ScreenToRgb();
    int left = tileGap + static_cast<int>(index % tilesAcross) * (screenWidth + tileGap);
    int top = tileGap + static_cast<int>(index / tilesAcross) * (screenHeight + tileGap);
    for (int row = 0; row < screenHeight; ++row) {
      std::copy_n(rgb.begin() + static_cast<size_t>(row) * screenWidth * 3, screenWidth * 3,
                  sheet.begin() + (static_cast<size_t>(top + row) * sheetWidth + left) * 3);
    }
  }

  if (scale == 1) return WritePng(pngPath, sheetWidth, sheetHeight, sheet, error);
  std::vector<uint8_t> large(sheet.size() * scale * scale);
  int largeWidth = sheetWidth * scale;
  for (int y = 0; y < sheetHeight * scale; ++y) {
    for (int x = 0; x < largeWidth; ++x) {
      const uint8_t* from = &sheet[(static_cast<size_t>(y / scale) * sheetWidth + x / scale) * 3];
      std::copy_n(from, 3, &large[(static_cast<size_t>(y) * largeWidth + x) * 3]);
    }
  }
  return WritePng(pngPath, largeWidth, sheetHeight * scale, large, error);
}
