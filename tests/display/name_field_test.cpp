// The name field: which keys it keeps, where it echoes them, and what Backspace clears.
#include "display/name_field.h"

#include <gtest/gtest.h>

#include "display/display_fixture.h"
#include "hosts/replay/replay_host.h"
#include "machine/keyboard.h"

namespace {

// Queues keys, runs ReadNameField at a fixed spot on a headless screen, then checks either the
// text it returns or the pixels it leaves. Cells are 8 pixels apart, so the cell at index n starts
// at x = 100 + 8n. The fixture leaves the underline glyph empty, so painted pixels come from
// echoes alone unless a test defines that glyph.
constexpr int16_t fieldX = 100;
constexpr int16_t fieldY = 60;

// Each letter a single dot on its own glyph row, so the echo's colour (128 + 7 per row)
// tells which letter landed in a cell.
class NameFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: it zeroes the whole font, which would wipe the letters set below.
    BeginGraphicsScreen();
    SetGlyph('A', {"#"});
    SetGlyph('B', {" ", "#"});
    SetGlyph('C', {" ", " ", "#"});
  }
};

const int colourOfA = 128, colourOfB = 135, colourOfC = 142;

TEST_F(NameFieldTest, KeepsTheKeysTypedUpToEnterOrEscape) {
  // The explicit length keeps the leading zero character, at which a plain literal would end.
  const std::string left = std::string("\0K", 2);
  const std::string f1 = std::string("\0;", 2);
  // The limit is 10, but spaces still go in once it is reached: ten As, B dropped, two spaces kept
  // and C dropped make 12 characters.
  const struct {
    const char* name;
    std::vector<std::string> keys;
    std::string expected;
  } cases[] = {
      {"enter at once", {enterKey}, ""},
      {"escape keeps the text", {"A", "B", escapeKey}, "AB"},
      {"extended keys ignored", {upArrowKey, "A", downArrowKey, left, f1, enterKey}, "A"},
      {"backspace drops the last", {"A", "B", backspaceKey, "C", enterKey}, "AC"},
      {"backspace on empty", {backspaceKey, backspaceKey, "A", enterKey}, "A"},
      {"eleventh letter ignored, spaces kept",
       {"A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "B", " ", " ", "C", enterKey},
       "AAAAAAAAAA  "},
      {"any single character", {"\x80", "\x01", " ", "b", enterKey}, "\x80\x01 b"},
  };
  for (const auto& c : cases) {
    // The framework runs this once per test, so each case asks for its own fresh screen.
    SetUp();
    QueueKeys(c.keys);
    EXPECT_EQ(ReadNameField(10, fieldX, fieldY), c.expected) << c.name;
    // Nothing left over means the closing Enter or Escape was taken too.
    EXPECT_EQ(ReplayPendingKeys(), 0u) << c.name;
  }
}

TEST_F(NameFieldTest, DrawsOneUnderlinePerLetterEightPixelsApart) {
  SetGlyph('_', {"#"});
  QueueKeys({enterKey});
  ReadNameField(3, fieldX, fieldY);
  // A style-2 dot of y step 2 is a five-pixel upright stroke in colour 7 + 9.
  std::set<std::pair<Point, int>> expected;
  // Strokes at x 98, 106 and 114, each over rows 62 to 66.
  for (const int x : {fieldX - 2, fieldX + 6, fieldX + 14}) {
    for (int y = fieldY + 2; y <= fieldY + 6; ++y) expected.insert({{x, y}, 16});
  }
  EXPECT_EQ(PaintedPixels(), expected);
}

TEST_F(NameFieldTest, ALetterTypedAfterBackspaceTakesTheFreedCell) {
  QueueKeys({"A", "B", backspaceKey, "C", enterKey});
  ReadNameField(10, fieldX, fieldY);
  // The whole screen is compared, so B's dot at (108, 61) and its shadow at (109, 62) must both be
  // gone.
  const std::set<std::pair<Point, int>> expected = {
      {{fieldX, fieldY}, colourOfA},
      {{fieldX + 1, fieldY + 1}, 108},  // each echo casts its shadow below right
      {{fieldX + 8, fieldY + 2}, colourOfC},
      {{fieldX + 9, fieldY + 3}, 108},
  };
  EXPECT_EQ(PaintedPixels(), expected);
  EXPECT_EQ(ReadPixel(fieldX + 8, fieldY + 1), 0) << "B was not cleared";
}

TEST_F(NameFieldTest, BackspaceOnAnEmptyFieldClearsTheFirstCellAndStaysThere) {
  // A non-zero background makes the cleared area visible, since the screen starts out as 0.
  FillBox(fieldX - 5, fieldY - 5, fieldX + 30, fieldY + 30, 9);
  QueueKeys({backspaceKey, "B", enterKey});
  ReadNameField(10, fieldX, fieldY);
  const auto cell = Region(fieldX, fieldY, 9, 20);
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 9; ++column) {
      // B's dot at column 0, row 1 and its shadow one right and one down are drawn after the
      // clearing.
      const bool echo = (column == 0 && row == 1) || (column == 1 && row == 2);
      if (!echo) {
        EXPECT_EQ(cell[row][column], 0) << column << "," << row;
      }
    }
  }
  EXPECT_EQ(ReadPixel(fieldX, fieldY + 1), colourOfB);
  // One pixel beyond each side still has the background, which pins the cleared box to 9 by 20.
  EXPECT_EQ(ReadPixel(fieldX - 1, fieldY), 9);
  EXPECT_EQ(ReadPixel(fieldX + 9, fieldY), 9);
  EXPECT_EQ(ReadPixel(fieldX, fieldY - 1), 9);
  EXPECT_EQ(ReadPixel(fieldX, fieldY + 20), 9);
}

TEST_F(NameFieldTest, SpacesMoveTheCursorWithoutDrawing) {
  QueueKeys({" ", " ", "A", enterKey});
  ReadNameField(10, fieldX, fieldY);
  // Two spaces move the echo 16 pixels, to x = 116, and paint nothing on the way.
  const std::set<std::pair<Point, int>> expected = {
      {{fieldX + 16, fieldY}, colourOfA},
      {{fieldX + 17, fieldY + 1}, 108},
  };
  EXPECT_EQ(PaintedPixels(), expected);
}

}  // namespace
