// Shared set-up for the display tests: a fresh headless graphics screen, and small fonts
// drawn as pictures so that each test shows exactly which glyph pixels are set.
#pragma once

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/glyph_font.h"
#include "machine/screen.h"
#include "support/headless.h"

using Point = std::pair<int, int>;

// rows[k][j] == '#' sets column j, row k of the glyph; cells outside the record are skipped.
inline void SetGlyph(unsigned char code, const std::vector<std::string>& rows) {
  for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
    for (int j = 0; j < static_cast<int>(rows[k].size()); ++j) {
      const int offset = GlyphBlockStart(code) + 9 * j + k;
      if (offset >= 0 && offset < glyphFontBytes) glyphFont[offset] = rows[k][j] == '#' ? 1 : 0;
    }
  }
}

inline void BeginGraphicsScreen() {
  BeginHeadless();
  SetGraphicsMode();
  glyphFont.fill(0);
}

// Every pixel that is not colour 0, with its colour.
inline std::set<std::pair<Point, int>> PaintedPixels() {
  std::set<std::pair<Point, int>> painted;
  for (int y = 0; y < screenHeight; ++y) {
    for (int x = 0; x < screenWidth; ++x) {
      const int colour = screen.pixels[y * screenWidth + x];
      if (colour != 0) painted.insert({{x, y}, colour});
    }
  }
  return painted;
}

// The colours of a rectangle of the screen, row by row, for comparing with a small picture.
inline std::vector<std::vector<int>> Region(int left, int top, int width, int height) {
  std::vector<std::vector<int>> rows(height, std::vector<int>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows[y][x] = ReadPixel(left + x, top + y);
  }
  return rows;
}
