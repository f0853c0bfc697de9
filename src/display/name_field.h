// The one-line name entry field of the name screens.
#pragma once

#include <cstdint>
#include <string>

// Draws the underlines, echoes keys in the glyph font, returns on Enter or Escape.
std::string ReadNameField(int16_t maxLength, int16_t x, int16_t y);
