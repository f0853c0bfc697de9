// The 320 x 200 screen drawn at any picture size on the processor, crisp: as if blown up by
// a whole number, nearest neighbour, and then smoothed to the picture, without the blow-up.
#pragma once

#include <cstdint>
#include <vector>

// How one axis of the picture samples the screen: for each output pixel, the first of the
// two neighbouring source pixels it mixes and the weight (0..255, out of 256) of the second.
// Sampling the blow-up linearly at each output pixel's centre, as a GPU would.
struct CrispAxis {
  std::vector<uint16_t> source;
  std::vector<uint8_t> weight;
};

CrispAxis CrispAxisFor(int sourceLength, int sharpScale, int outputLength);

// The tables for one picture size and the two source rows an output row mixes, expanded to
// the picture's width.
struct CrispScaler {
  int width = 0;
  int height = 0;
  int columnScale = 0;
  int rowScale = 0;
  CrispAxis columns;
  CrispAxis rows;
  std::vector<uint32_t> expanded[2];
  int expandedRow[2] = {-1, -1};
  // Scan lines: each output row's brightness out of 256, empty for none, and a row blended
  // before it is shaded.
  std::vector<uint16_t> rowShades;
  std::vector<uint32_t> blended;
};

// Ready for pictures of this size, blown up first by columnScale across and rowScale down
// (the same for the crisp fill; a picture of exactly that size is then plain blocks); frees
// what a larger picture needed. A blow-up by 1 x 1 is plain bilinear smoothing; scanlines
// darkens the seams between the screen's rows (see ScanlineShades).
void PrepareCrispScaler(CrispScaler& scaler, int pictureWidth, int pictureHeight, int columnScale,
                        int rowScale, bool scanlines = false);

// Draws the screen (320 x 200 palette indices) with colours (256 packed pixels of four 8-bit
// lanes, in the destination's own order) into destination, pitchBytes apart.
void DrawCrisp(CrispScaler& scaler, const uint8_t* pixels, const uint32_t* colours,
               uint8_t* destination, int pitchBytes);

// Weight of b out of 256 (0..255), lane by lane; equal colours stay exactly themselves.
inline uint32_t BlendPixels(uint32_t a, uint32_t b, uint32_t weightOfB) {
  const uint32_t weightOfA = 256 - weightOfB;
  const uint32_t redBlue = ((a & 0xFF00FFu) * weightOfA + (b & 0xFF00FFu) * weightOfB) >> 8;
  const uint32_t alphaGreen =
      ((a >> 8) & 0xFF00FFu) * weightOfA + ((b >> 8) & 0xFF00FFu) * weightOfB;
  return (redBlue & 0xFF00FFu) | (alphaGreen & 0xFF00FF00u);
}

// Every lane times shade out of 256 (0..256).
inline uint32_t ShadePixel(uint32_t pixel, uint32_t shade) {
  const uint32_t redBlue = ((pixel & 0xFF00FFu) * shade) >> 8;
  const uint32_t alphaGreen = ((pixel >> 8) & 0xFF00FFu) * shade;
  return (redBlue & 0xFF00FFu) | (alphaGreen & 0xFF00FF00u);
}
