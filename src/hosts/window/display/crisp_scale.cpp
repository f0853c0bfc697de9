// The 320 x 200 screen drawn at any picture size on the processor, crisp. Most output pixels
// lie inside one blown-up game pixel and are plain copies; only those across an edge mix two,
// so a whole row of the picture is usually a copy of the row above it.
#include "hosts/window/display/crisp_scale.h"

#include <cstddef>
#include <cstring>

#include "hosts/window/display/picture_filter.h"
#include "machine/screen.h"

CrispAxis CrispAxisFor(int sourceLength, int sharpScale, int outputLength) {
  CrispAxis axis;
  axis.source.resize(outputLength);
  axis.weight.resize(outputLength);
  const int64_t blownUp = static_cast<int64_t>(sourceLength) * sharpScale;
  const int64_t twiceOutput = 2 * static_cast<int64_t>(outputLength);
  for (int out = 0; out < outputLength; ++out) {
    // The output pixel's centre in blown-up pixels, less half a pixel: the texel to its left
    // and how far past it, in units of 1 / (2 outputLength).
    const int64_t position = (2 * static_cast<int64_t>(out) + 1) * blownUp - outputLength;
    int64_t texel = position >= 0 ? position / twiceOutput : -1;
    int64_t weight = 0;
    if (texel < 0) {
      texel = 0;
    } else if (texel >= blownUp - 1) {
      texel = blownUp - 1;
    } else {
      weight = ((position - texel * twiceOutput) * 256 + outputLength) / twiceOutput;
    }
    int64_t first = texel / sharpScale;
    if ((texel + 1) / sharpScale == first) weight = 0;
    if (weight == 256) {
      ++first;
      weight = 0;
    }
    axis.source[out] = static_cast<uint16_t>(first);
    axis.weight[out] = static_cast<uint8_t>(weight);
  }
  return axis;
}

void PrepareCrispScaler(CrispScaler& scaler, int pictureWidth, int pictureHeight, int columnScale,
                        int rowScale, bool scanlines) {
  if (scaler.width == pictureWidth && scaler.height == pictureHeight &&
      scaler.columnScale == columnScale && scaler.rowScale == rowScale &&
      scaler.rowShades.empty() != scanlines) {
    return;
  }
  // A fresh record, so that a smaller picture gives back what a larger one held.
  scaler = CrispScaler{};
  scaler.width = pictureWidth;
  scaler.height = pictureHeight;
  scaler.columnScale = columnScale;
  scaler.rowScale = rowScale;
  scaler.columns = CrispAxisFor(screenWidth, columnScale, pictureWidth);
  scaler.rows = CrispAxisFor(screenHeight, rowScale, pictureHeight);
  for (std::vector<uint32_t>& row : scaler.expanded) row.resize(pictureWidth);
  if (scanlines) {
    scaler.rowShades = ScanlineShades(pictureHeight, screenHeight);
    scaler.blended.resize(pictureWidth);
  }
}

namespace {

void ExpandRow(const CrispScaler& scaler, const uint8_t* sourceRow, const uint32_t* colours,
               uint32_t* out) {
  uint32_t rowColours[screenWidth];
  for (int x = 0; x < screenWidth; ++x) rowColours[x] = colours[sourceRow[x]];
  const uint16_t* source = scaler.columns.source.data();
  const uint8_t* weight = scaler.columns.weight.data();
  for (int x = 0; x < scaler.width; ++x) {
    const uint32_t first = rowColours[source[x]];
    out[x] = weight[x] == 0 ? first : BlendPixels(first, rowColours[source[x] + 1], weight[x]);
  }
}

// The expanded row of a source row, computed only when not already at hand.
const uint32_t* ExpandedRow(CrispScaler& scaler, int sourceRow, const uint8_t* pixels,
                            const uint32_t* colours) {
  for (int slot = 0; slot < 2; ++slot) {
    if (scaler.expandedRow[slot] == sourceRow) return scaler.expanded[slot].data();
  }
  // Rows are asked for in order, so the lower-numbered one held is the one done with.
  const int slot = scaler.expandedRow[0] < scaler.expandedRow[1] ? 0 : 1;
  ExpandRow(scaler, pixels + sourceRow * screenWidth, colours, scaler.expanded[slot].data());
  scaler.expandedRow[slot] = sourceRow;
  return scaler.expanded[slot].data();
}

// The same sums as BlendPixels and ShadePixel, a byte lane at a time: no lane's sum passes
// 16 bits, so the compiler does eight or sixteen lanes an instruction with 16-bit multiplies,
// which plain SSE2 has and 32-bit ones it has not. Separate rows, never overlapping.
void BlendRows(const uint32_t* __restrict upper, const uint32_t* __restrict lower, uint32_t weight,
               uint32_t* __restrict out, int width) {
  const auto* a = reinterpret_cast<const uint8_t*>(upper);
  const auto* b = reinterpret_cast<const uint8_t*>(lower);
  auto* o = reinterpret_cast<uint8_t*>(out);
  const auto weightOfB = static_cast<uint16_t>(weight);
  const auto weightOfA = static_cast<uint16_t>(256 - weight);
  const int bytes = width * 4;
  for (int i = 0; i < bytes; ++i) {
    o[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * weightOfA + b[i] * weightOfB) >> 8);
  }
}

void ShadeRow(const uint32_t* __restrict row, uint32_t shade, uint32_t* __restrict out, int width) {
  const auto* p = reinterpret_cast<const uint8_t*>(row);
  auto* o = reinterpret_cast<uint8_t*>(out);
  const auto factor = static_cast<uint16_t>(shade);
  const int bytes = width * 4;
  for (int i = 0; i < bytes; ++i) {
    o[i] = static_cast<uint8_t>(static_cast<uint16_t>(p[i] * factor) >> 8);
  }
}

}  // namespace

void DrawCrisp(CrispScaler& scaler, const uint8_t* pixels, const uint32_t* colours,
               uint8_t* destination, int pitchBytes) {
  scaler.expandedRow[0] = scaler.expandedRow[1] = -1;
  const size_t rowBytes = static_cast<size_t>(scaler.width) * sizeof(uint32_t);
  const bool shaded = !scaler.rowShades.empty();
  for (int y = 0; y < scaler.height; ++y) {
    auto* out =
        reinterpret_cast<uint32_t*>(destination + static_cast<std::ptrdiff_t>(y) * pitchBytes);
    const int sourceRow = scaler.rows.source[y];
    const uint32_t weight = scaler.rows.weight[y];
    const uint32_t shade = shaded ? scaler.rowShades[y] : 256;
    const uint32_t* upper = ExpandedRow(scaler, sourceRow, pixels, colours);
    if (weight == 0) {
      if (shade == 256) {
        std::memcpy(out, upper, rowBytes);
      } else {
        ShadeRow(upper, shade, out, scaler.width);
      }
      continue;
    }
    // The slot this fills is the one not holding the upper row, which is the newer.
    const uint32_t* lower = ExpandedRow(scaler, sourceRow + 1, pixels, colours);
    if (shade == 256) {
      BlendRows(upper, lower, weight, out, scaler.width);
    } else {
      uint32_t* blended = scaler.blended.data();
      BlendRows(upper, lower, weight, blended, scaler.width);
      ShadeRow(blended, shade, out, scaler.width);
    }
  }
}
