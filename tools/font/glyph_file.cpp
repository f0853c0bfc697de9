// Lays the glyphs out exactly where the game's loader and DrawText look for them.
#include "glyph_file.h"

#include "display/glyph_font.h"

namespace {

constexpr int glyphSide = 9;

// File offset of column j, row k of a code, which may lie outside the file.
int PixelOffset(int code, int column, int row) {
  // Columns lie 9 bytes apart: column 2, row 3 is 9 * 2 + 3 = 21 bytes past the block's start, and
  // the last pixel 9 * 8 + 8 = 80 past it.
  return GlyphBlockStart(code) + glyphSide * column + row;
}

bool InsideFile(int offset) {
  return offset >= 0 && offset < glyphFontBytes;
}

}  // namespace

std::vector<uint8_t> CompileGlyphFile(const FontSource& font, std::vector<std::string>& warnings) {
  std::vector<uint8_t> bytes(glyphFontBytes, 0);
  for (int code = 0; code < fontSourceCodes; ++code) {
    const FontSourceGlyph& glyph = font.glyphs[code];
    if (!glyph.given) continue;
    int lostPixels = 0;
    for (int column = 0; column < glyphSide; ++column) {
      for (int row = 0; row < glyphSide; ++row) {
        // The bytes start out as zero, so only set pixels need writing. An empty pixel outside the
        // file loses nothing and is not counted.
        if (!glyph.pixels[row][column]) continue;
        int offset = PixelOffset(code, column, row);
        if (InsideFile(offset)) {
          bytes[offset] = 1;
        } else {
          ++lostPixels;
        }
      }
    }
    // One warning covers all the lost pixels of a glyph; the rest of the glyph is still in the
    // file.
    if (lostPixels > 0) {
      warnings.push_back(std::to_string(glyph.line) + ": warning: glyph " + std::to_string(code) +
                         " loses " + std::to_string(lostPixels) +
                         " set pixel(s) that fall outside the glyph file");
    }
  }
  return bytes;
}

FontSource GlyphFileToSource(const std::vector<uint8_t>& bytes) {
  FontSource font;
  font.glyphWidth = font.glyphHeight = glyphSide;
  // The smaller of the two sizes, so a short file is not read past its end and extra bytes in a
  // long one are ignored.
  int fileBytes = static_cast<int>(bytes.size()) < glyphFontBytes ? static_cast<int>(bytes.size())
                                                                  : glyphFontBytes;
  for (int code = FirstFontSourceCode(glyphSide); code <= LastFontSourceCode(glyphSide); ++code) {
    FontSourceGlyph& glyph = font.glyphs[code];
    for (int column = 0; column < glyphSide; ++column) {
      for (int row = 0; row < glyphSide; ++row) {
        int offset = PixelOffset(code, column, row);
        // Both bounds are tested before bytes is indexed. The first set pixel marks the glyph as
        // given, so codes without one are left out of a dump.
        if (offset >= 0 && offset < fileBytes && bytes[offset] != 0) {
          glyph.pixels[row][column] = true;
          glyph.given = true;
        }
      }
    }
    if (glyph.given) glyph.label = DefaultGlyphLabel(code);
  }
  return font;
}
