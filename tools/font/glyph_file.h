// Between the font source and the game's glyph file "basefont.dat": each code's 81 bytes,
// column by column, each column top to bottom, at the offsets the game reads them from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font_source.h"

// The file bytes of a 9 x 9 source: 1 for a set pixel, 0 for an empty one. Pixels that
// fall outside the file (the first of code 1, all but the first of code 129) are lost;
// each loss adds a warning "LINE: warning: ..." naming the glyph and its line.
std::vector<uint8_t> CompileGlyphFile(const FontSource& font, std::vector<std::string>& warnings);

// The source form of glyph file bytes: every code with a set pixel, any non-zero byte set.
// Bytes missing from a short file count as empty.
FontSource GlyphFileToSource(const std::vector<uint8_t>& bytes);
