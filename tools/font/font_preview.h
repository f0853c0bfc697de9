// The preview sheet of the glyph font: every glyph on a grid, a specimen of the characters,
// and every screen of the game drawn by the game's own DrawText over that screen's palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Renders the sheet from glyph file bytes and writes it as a PNG enlarged scale times.
// Returns false, with error "PATH: why", when the PNG cannot be written.
bool WriteFontPreview(const std::vector<uint8_t>& fontBytes, const std::string& pngPath, int scale,
                      std::string& error);
