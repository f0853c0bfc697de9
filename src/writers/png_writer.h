// Writes an 8-bit RGB picture as a PNG file: the replay snaps, the font preview and the icon.
// Nothing in the game itself writes files; only the tools and the headless host use this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width * height pixels row by row, three bytes each. False when the sizes do not
// agree or the file cannot be written (error then reads "PATH: why"); a file that was there
// before is then left as it was, and no part of a new one is left behind.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error);
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

// The same for a picture with transparency (the icon): rgba holds four bytes a pixel, the
// fourth its opacity.
bool WritePngWithAlpha(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgba, std::string& error);
bool WritePngWithAlpha(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgba);
