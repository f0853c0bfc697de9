// The game's own 9 x 9 glyph font from "basefont.dat" and DrawText with its five styles.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int glyphFontBytes = 10368;  // 128 glyphs of 81 bytes
inline constexpr const char* glyphFontFile = "basefont.dat";
inline constexpr const char* fontMessage = "Font Data File not located, cannot run Bouncetron.";

// Byte offset of column 0, row 0 of code c's block in the file; bytes outside the file are empty.
inline constexpr int GlyphBlockStart(int code) {
  return 81 * code - 82;
}

extern std::array<uint8_t, glyphFontBytes> glyphFont;

// Column 0..8, row 0..8 of a code's glyph in glyphFont; whatever lies outside it is empty.
bool GlyphPixelSet(unsigned char code, int column, int row);

// Loads basefont.dat from the current directory. When it is missing or shorter than 2
// bytes: prints fontMessage on the text screen, waits for a key and returns false (the
// program must then end with status 0).
bool LoadGlyphFont();

// Text with its first glyph's top-left pixel at (x, y), in one of styles 1..5.
void DrawText(const std::string& text, int16_t x, int16_t y, int16_t xStep, int16_t yStep,
              int16_t style, int16_t colour);

// Returns once a key has been read; the key is dropped. Does not step the music.
void WaitAnyKey();
