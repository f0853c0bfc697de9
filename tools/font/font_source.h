// The hand-drawn font source text shared by the 9 x 9 glyph font and the 8 x 8 text font:
// reading it (with errors naming file and line), and writing it back out for dumps.
#pragma once

// The text, line by line:
//   # a comment (outside a glyph's rows); blank lines are ignored everywhere
//   size 9x9                 first statement: 9x9 (codes 1..129) or 8x8 (codes 0..255)
//   glyph 65 A               a code, at most once, and an optional one-word label
//   ...##....                then exactly as many rows as the size says, each exactly as
//                            wide: '#' a set pixel, '.' an empty one
// Statements and rows may end in a comment after a blank. Blanks are spaces, tabs, carriage
// returns, vertical tabs and form feeds, all alike. Glyphs not given are empty.

#include <array>
#include <cstdint>
#include <string>

// Large enough for both fonts; an 8 x 8 font uses the top-left 8 x 8 of each cell.
inline constexpr int fontSourceMaxSide = 9;
inline constexpr int fontSourceCodes = 256;

struct FontSourceGlyph {
  bool given = false;  // drawn in the source; glyphs not given are empty
  int line = 0;        // where its "glyph" statement stands, for messages
  std::string label;
  // pixels[row][column], true when set
  std::array<std::array<bool, fontSourceMaxSide>, fontSourceMaxSide> pixels{};
};

struct FontSource {
  int glyphWidth = 0;  // 9 or 8, from the size statement
  int glyphHeight = 0;
  std::array<FontSourceGlyph, fontSourceCodes> glyphs{};
};

// Codes a font of this size may hold: 1..129 for 9 x 9 (the places the glyph file keeps
// at least one byte of), 0..255 for 8 x 8.
int FirstFontSourceCode(int glyphWidth);
int LastFontSourceCode(int glyphWidth);

// Parses source text. On failure returns false and error reads "FILE:LINE: what is wrong".
bool ParseFontSource(const std::string& text, const std::string& fileName, FontSource& font,
                     std::string& error);

// Reads and parses a file; a file that cannot be read is an error naming it.
bool ReadFontSourceFile(const std::string& path, FontSource& font, std::string& error);

// The label a dump gives a code: the character itself when printable, a word otherwise.
std::string DefaultGlyphLabel(int code);

// Source text for every given glyph, in code order; parsing it gives the same font back.
std::string FormatFontSource(const FontSource& font, const std::string& headerComment);
