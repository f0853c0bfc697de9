// The glyph font record, its loader, and DrawText: each set font pixel becomes a dot, a
// block, a small ellipse or a shaded pixel, coloured by the screen row it falls on.
#include "display/glyph_font.h"

#include "machine/files.h"
#include "machine/keyboard.h"
#include "machine/screen.h"

std::array<uint8_t, glyphFontBytes> glyphFont{};

namespace {

constexpr double slantFactor = 0.4;  // styles 1 and 4 lean right by this much per screen row
constexpr int shadeOffset = 62;      // the dark edge of styles 3 and 4
constexpr int shadowOffset = -20;    // the drop shadow of style 5
constexpr int dotAspect = 4;         // style 2 dots are four times taller than wide
constexpr int glyphSize = 9;

// Colour added per screen row below the text's top.
int RowRamp(int spread, int yStep) {
  return spread / (8 * yStep);
}

void DrawGlyphPixel(int cx, int cy, int top, int xStep, int yStep, int style, int colour) {
  // The ramps divide by the row step; a zero step has no rows to colour.
  if (style >= 2 && style <= 5 && yStep == 0) return;
  switch (style) {
    case 1:
      if (yStep == 1) {
        PlotPixel(cx + slantFactor * cy, cy, colour);
        return;
      }
      for (int l = cx; l <= cx + xStep; ++l) {
        for (int m = cy; m <= cy + yStep; ++m) PlotPixel(l + slantFactor * m, m, colour);
      }
      return;
    case 2:
      DrawCircle(cx, cy, yStep, colour + 9 + RowRamp(54, yStep) * (cy - top), dotAspect);
      return;
    case 3:
      for (int l = cx; l <= cx + xStep; ++l) {
        for (int m = cy; m <= cy + yStep; ++m) {
          PlotPixel(l, m, colour + RowRamp(63, yStep) * (m - top));
          if (ReadPixel(l - 1, m) == 0) PlotPixel(l - 1, m, colour + shadeOffset);
          if (ReadPixel(l, m - 1) == 0) PlotPixel(l, m - 1, colour + shadeOffset);
        }
      }
      return;
    case 4:
      for (int l = cx; l <= cx + xStep; ++l) {
        for (int m = cy; m <= cy + yStep; ++m) {
          const double slant = slantFactor * m;
          PlotPixel(l + slant, m, colour + RowRamp(63, yStep) * (m - top));
          if (ReadPixel(l - 1 + slant, m) == 0) PlotPixel(l - 1 + slant, m, colour + shadeOffset);
        }
      }
      return;
    case 5:
      PlotPixel(cx, cy, colour + RowRamp(63, yStep) * (cy - top));
      PlotPixel(cx + 1, cy + 1, colour + shadowOffset);
      return;
    default:
      return;  // an unknown style draws nothing, but the text still takes its room
  }
}

}  // namespace

bool GlyphPixelSet(unsigned char code, int column, int row) {
  const int offset = GlyphBlockStart(code) + glyphSize * column + row;
  return offset >= 0 && offset < glyphFontBytes && glyphFont[offset] != 0;
}

bool LoadGlyphFont() {
  GameFile file;
  const bool opened = OpenFileForReading(glyphFontFile, file);
  if (!opened || FileLength(file) < 2) {
    if (opened) CloseFile(file);
    PrintText(fontMessage);
    WaitAnyKey();
    return false;
  }
  // A short file leaves the rest of the glyphs empty; a long one is read no further.
  glyphFont.fill(0);
  ReadFileBytes(file, glyphFontBytes, glyphFont.data());
  CloseFile(file);
  return true;
}

void DrawText(const std::string& text, int16_t x, int16_t y, int16_t xStep, int16_t yStep,
              int16_t style, int16_t colour) {
  int cx = x;
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    for (int column = 0; column < glyphSize; ++column) {
      int cy = y;
      for (int row = 0; row < glyphSize; ++row) {
        if (GlyphPixelSet(code, column, row))
          DrawGlyphPixel(cx, cy, y, xStep, yStep, style, colour);
        cy += yStep;
      }
      cx += xStep;
    }
  }
}

void WaitAnyKey() {
  WaitForKey();
}
