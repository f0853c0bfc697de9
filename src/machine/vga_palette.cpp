// The VGA card's power-on 256-colour palette, built from its layout rather than typed out:
// the 16 CGA colours, a 16-step grey scale, nine 24-hue wheels, and 8 unused blacks.
#include "machine/screen.h"

namespace {

using Palette = std::array<std::array<uint8_t, 3>, 256>;

// One hue wheel runs blue, magenta, red, yellow, green, cyan and back towards blue, each
// sixth of the circle moving one component through the five levels from low to high.
void FillHueWheel(Palette& palette, int firstEntry, const std::array<uint8_t, 5>& levels) {
  const uint8_t low = levels[0];
  const uint8_t high = levels[4];
  for (int hue = 0; hue < 24; ++hue) {
    const int step = hue % 4;
    const uint8_t rising = levels[step];
    const uint8_t falling = levels[4 - step];
    std::array<uint8_t, 3> rgb{};
    switch (hue / 4) {
      case 0:
        rgb = {rising, low, high};
        break;
      case 1:
        rgb = {high, low, falling};
        break;
      case 2:
        rgb = {high, rising, low};
        break;
      case 3:
        rgb = {falling, high, low};
        break;
      case 4:
        rgb = {low, high, rising};
        break;
      default:
        rgb = {low, falling, high};
        break;
    }
    palette[firstEntry + hue] = rgb;
  }
}

Palette BuildDefaultPalette() {
  Palette palette{};
  // The CGA colours: bit 0 blue, bit 1 green, bit 2 red at 42, bit 3 adds 21 to all three;
  // colour 6 is brown, its green halved.
  for (int colour = 0; colour < 16; ++colour) {
    const uint8_t bright = (colour & 8) ? 21 : 0;
    uint8_t red = static_cast<uint8_t>(((colour & 4) ? 42 : 0) + bright);
    uint8_t green = static_cast<uint8_t>(((colour & 2) ? 42 : 0) + bright);
    uint8_t blue = static_cast<uint8_t>(((colour & 1) ? 42 : 0) + bright);
    if (colour == 6) green = 21;
    palette[colour] = {red, green, blue};
  }
  constexpr std::array<uint8_t, 16> greys = {0,  5,  8,  11, 14, 17, 20, 24,
                                             28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) palette[16 + i] = {greys[i], greys[i], greys[i]};

  // Three intensities, each with three saturations: the levels of one wheel.
  constexpr std::array<std::array<uint8_t, 5>, 9> wheels = {{
      {0, 16, 31, 47, 63},
      {31, 39, 47, 55, 63},
      {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},
      {14, 17, 21, 24, 28},
      {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},
      {8, 10, 12, 14, 16},
      {11, 12, 13, 15, 16},
  }};
  for (int wheel = 0; wheel < 9; ++wheel) FillHueWheel(palette, 32 + 24 * wheel, wheels[wheel]);
  // Entries 248..255 stay black.
  return palette;
}

}  // namespace

const std::array<std::array<uint8_t, 3>, 256>& DefaultVgaPalette() {
  static const Palette palette = BuildDefaultPalette();
  return palette;
}
