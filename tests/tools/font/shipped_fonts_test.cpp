// The fonts as built for the game: every character its own texts use has a glyph, the blank
// is blank, and each glyph keeps its spacing inside its own cell.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "machine/text_font.h"

namespace {

std::vector<unsigned char> BuiltGlyphFont() {
  std::ifstream in(BOUNCETRON_DATA_DIR "/basefont.dat", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Column j, row k of code c's block, as the game reads it; outside the file is empty.
bool GlyphPixel(const std::vector<unsigned char>& font, int code, int column, int row) {
  const long offset = 81L * code - 82 + 9 * column + row;
  return offset >= 0 && offset < static_cast<long>(font.size()) && font[offset] != 0;
}

int GlyphPixelCount(const std::vector<unsigned char>& font, int code) {
  int count = 0;
  for (int column = 0; column < 9; ++column) {
    for (int row = 0; row < 9; ++row) count += GlyphPixel(font, code, column, row) ? 1 : 0;
  }
  return count;
}

// The game's texts: printable ASCII, and the arrows 24 and 25 of the hint lines (26 and 27
// drawn as well, for completeness).
std::vector<int> CodesTheGameDraws() {
  std::vector<int> codes = {24, 25, 26, 27};
  for (int code = 33; code <= 126; ++code) codes.push_back(code);
  return codes;
}

TEST(ShippedFonts, GlyphFontDrawsEveryCharacterOfTheGamesTexts) {
  const std::vector<unsigned char> font = BuiltGlyphFont();
  ASSERT_EQ(font.size(), 10368u);
  for (const int code : CodesTheGameDraws()) {
    EXPECT_GT(GlyphPixelCount(font, code), 0) << "code " << code << " has no glyph";
    // Glyphs follow each other with no gap, so the last column of every cell stays empty.
    for (int row = 0; row < 9; ++row) {
      EXPECT_FALSE(GlyphPixel(font, code, 8, row)) << "code " << code << " fills its spacing";
    }
  }
  EXPECT_EQ(GlyphPixelCount(font, ' '), 0);
}

TEST(ShippedFonts, TextFontDrawsPrintableAsciiAndTheArrows) {
  auto lit = [](int code) {
    int bits = 0;
    for (const unsigned char row : textFont8x8[code]) bits |= row;
    return bits != 0;
  };
  for (const int code : CodesTheGameDraws()) EXPECT_TRUE(lit(code)) << "code " << code;
  EXPECT_FALSE(lit(' '));
  EXPECT_FALSE(lit(0));
}

}  // namespace
