// The window's picture filters, and the brightness profile of the scan lines.
#include "hosts/window/display/picture_filter.h"

#include <algorithm>
#include <cstdlib>

namespace {

// How dark a seam between two rows gets, out of 256, and how much of a row, from each seam,
// darkens towards it (out of 256 of the row's half-height).
constexpr int seamDarkness = 160;
constexpr int darkeningReach = 128;
// Points sampled within each output row: enough that a row a fraction of a screen row high
// gets its share of the seam, at any size.
constexpr int samplesPerRow = 16;

// The brightness at a point of a screen row, position 0..65535 from its top seam to its
// bottom one.
int BrightnessAt(int64_t position) {
  // 0 at the row's middle, 256 at either seam.
  const int fromMiddle = static_cast<int>(std::abs(position - 32768) * 256 / 32768);
  const int into = fromMiddle - (256 - darkeningReach);
  if (into <= 0) return 256;
  return 256 - seamDarkness * into / darkeningReach;
}

}  // namespace

const char* PictureFilterName(PictureFilter filter) {
  switch (filter) {
    case PictureFilter::Smooth:
      return "smooth";
    case PictureFilter::Scanlines:
      return "scanlines";
    case PictureFilter::Crisp:
      break;
  }
  return "crisp";
}

bool PictureFilterFromName(const std::string& name, PictureFilter& filter) {
  for (const PictureFilter each : pictureFilters) {
    if (name == PictureFilterName(each)) {
      filter = each;
      return true;
    }
  }
  return false;
}

PictureFilter NextPictureFilter(PictureFilter filter) {
  const size_t count = std::size(pictureFilters);
  for (size_t i = 0; i < count; ++i) {
    if (pictureFilters[i] == filter) return pictureFilters[(i + 1) % count];
  }
  return pictureFilters[0];
}

std::vector<uint16_t> ScanlineShades(int outputRows, int sourceRows) {
  std::vector<uint16_t> shades(static_cast<size_t>(std::max(outputRows, 0)), 256);
  if (outputRows <= 0 || sourceRows <= 0) return shades;
  // Positions in 1/65536 of a screen row; sample s of output row y sits at
  // (y + (s + 0.5) / samples) * sourceRows / outputRows screen rows.
  const int64_t denominator = static_cast<int64_t>(outputRows) * samplesPerRow * 2;
  for (int y = 0; y < outputRows; ++y) {
    int sum = 0;
    for (int s = 0; s < samplesPerRow; ++s) {
      const int64_t numerator =
          (static_cast<int64_t>(y) * samplesPerRow * 2 + 2 * s + 1) * sourceRows * 65536;
      sum += BrightnessAt((numerator / denominator) % 65536);
    }
    shades[static_cast<size_t>(y)] =
        static_cast<uint16_t>((sum + samplesPerRow / 2) / samplesPerRow);
  }
  return shades;
}
