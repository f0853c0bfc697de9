// The screen model: the pixel buffer and palette both hosts show, the drawing operations
// with their rounding and clipping, and the 8 x 8 text cells of the graphics screen.
#include "machine/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "machine/host.h"
#include "machine/text_font.h"

ScreenModel screen;

namespace {

constexpr int textColumns = 40;
constexpr int textRows = 25;
constexpr int textCellPixels = 8;
constexpr uint8_t textInk = 15;

// Far beyond any coordinate the game uses, near enough that a line walked pixel by pixel
// from one end to the other still ends quickly.
constexpr double coordinateLimit = 1.0e6;

// Nearest whole pixel, halves to even, as the default floating-point rounding mode does.
long RoundCoordinate(double value) {
  if (!(value > -coordinateLimit)) return static_cast<long>(-coordinateLimit);
  if (!(value < coordinateLimit)) return static_cast<long>(coordinateLimit);
  return static_cast<long>(std::nearbyint(value));
}

bool OnScreen(long x, long y) {
  return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight;
}

void SetPixel(long x, long y, int colour) {
  if (!OnScreen(x, y)) return;
  uint8_t& pixel = screen.pixels[static_cast<size_t>(y * screenWidth + x)];
  const auto value = static_cast<uint8_t>(colour & 0xFF);
  if (pixel == value) return;
  pixel = value;
  ++screen.changeCount;
}

int GetPixel(long x, long y) {
  if (!OnScreen(x, y)) return -1;
  return screen.pixels[static_cast<size_t>(y * screenWidth + x)];
}

void LineBetween(long x1, long y1, long x2, long y2, int colour) {
  const long dx = std::labs(x2 - x1);
  const long dy = -std::labs(y2 - y1);
  const long stepX = x1 < x2 ? 1 : -1;
  const long stepY = y1 < y2 ? 1 : -1;
  long error = dx + dy;
  for (;;) {
    SetPixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    const long doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

// One point of the circle of radius r in each of the eight octants, squeezed along one axis
// afterwards: rounding a squeezed offset moves it by at most one pixel more than its
// neighbour's, so the outline stays 8-connected and a 4-connected fill cannot leak out.
void PlotSqueezedOctants(long cx, long cy, long dx, long dy, double scaleX, double scaleY,
                         int colour) {
  const std::array<std::pair<long, long>, 8> offsets = {
      {{dx, dy}, {dy, dx}, {-dx, dy}, {-dy, dx}, {dx, -dy}, {dy, -dx}, {-dx, -dy}, {-dy, -dx}}};
  for (const auto& [offsetX, offsetY] : offsets) {
    SetPixel(cx + static_cast<long>(std::nearbyint(offsetX * scaleX)),
             cy + static_cast<long>(std::nearbyint(offsetY * scaleY)), colour);
  }
}

}  // namespace

void SetGraphicsMode() {
  if (screen.graphicsMode) return;
  screen.graphicsMode = true;
  screen.pixels.fill(0);
  screen.palette = DefaultVgaPalette();
  screen.textRow = 1;
  screen.textColumn = 1;
  ++screen.changeCount;
  HostSetGraphicsMode(true);
}

void SetTextMode() {
  screen.graphicsMode = false;
  screen.textRow = 1;
  screen.textColumn = 1;
  ++screen.changeCount;
  HostSetGraphicsMode(false);
}

void ClearScreen() {
  screen.textRow = 1;
  screen.textColumn = 1;
  // What the terminal already shows is the player's; the text screen is never wiped.
  if (!screen.graphicsMode) return;
  screen.pixels.fill(0);
  ++screen.changeCount;
}

void PlotPixel(double x, double y, int colour) {
  SetPixel(RoundCoordinate(x), RoundCoordinate(y), colour);
}

int ReadPixel(double x, double y) {
  return GetPixel(RoundCoordinate(x), RoundCoordinate(y));
}

void DrawLine(double x1, double y1, double x2, double y2, int colour) {
  LineBetween(RoundCoordinate(x1), RoundCoordinate(y1), RoundCoordinate(x2), RoundCoordinate(y2),
              colour);
}

void DrawBox(double x1, double y1, double x2, double y2, int colour) {
  const long left = RoundCoordinate(x1);
  const long top = RoundCoordinate(y1);
  const long right = RoundCoordinate(x2);
  const long bottom = RoundCoordinate(y2);
  LineBetween(left, top, right, top, colour);
  LineBetween(right, top, right, bottom, colour);
  LineBetween(right, bottom, left, bottom, colour);
  LineBetween(left, bottom, left, top, colour);
}

void FillBox(double x1, double y1, double x2, double y2, int colour) {
  long left = RoundCoordinate(x1);
  long right = RoundCoordinate(x2);
  long top = RoundCoordinate(y1);
  long bottom = RoundCoordinate(y2);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::max(left, 0L);
  top = std::max(top, 0L);
  right = std::min(right, static_cast<long>(screenWidth - 1));
  bottom = std::min(bottom, static_cast<long>(screenHeight - 1));
  for (long y = top; y <= bottom; ++y) {
    for (long x = left; x <= right; ++x) SetPixel(x, y, colour);
  }
}

void DrawCircle(double cx, double cy, double radius, int colour, double aspect) {
  const long r = RoundCoordinate(radius);
  if (r < 0 || std::isnan(aspect)) return;
  const long centreX = RoundCoordinate(cx);
  const long centreY = RoundCoordinate(cy);
  // The longer axis carries the whole radius; the other is that radius times the aspect.
  const double scaleX = aspect <= 1.0 ? 1.0 : 1.0 / aspect;
  const double scaleY = aspect <= 1.0 ? aspect : 1.0;
  // Midpoint circle over one octant (dy >= dx), mirrored into the other seven.
  long dx = 0;
  long dy = r;
  long decision = 1 - r;
  while (dx <= dy) {
    PlotSqueezedOctants(centreX, centreY, dx, dy, scaleX, scaleY, colour);
    ++dx;
    if (decision < 0) {
      decision += 2 * dx + 1;
    } else {
      --dy;
      decision += 2 * (dx - dy) + 1;
    }
  }
}

void FloodFill(double x, double y, int paintColour, int borderColour) {
  const long startX = RoundCoordinate(x);
  const long startY = RoundCoordinate(y);
  const int border = borderColour & 0xFF;
  if (GetPixel(startX, startY) == -1 || GetPixel(startX, startY) == border) return;
  // Every pixel is visited once, so a paint colour that differs from the border cannot
  // make the fill walk in circles over what it has already painted.
  std::vector<bool> visited(screenBytes, false);
  std::vector<int> pending{static_cast<int>(startY * screenWidth + startX)};
  visited[pending.back()] = true;
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    const int px = index % screenWidth;
    const int py = index / screenWidth;
    SetPixel(px, py, paintColour);
    const std::array<std::pair<int, int>, 4> neighbours = {
        {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}};
    for (const auto& [nx, ny] : neighbours) {
      if (!OnScreen(nx, ny)) continue;
      const int next = ny * screenWidth + nx;
      if (visited[next] || screen.pixels[next] == border) continue;
      visited[next] = true;
      pending.push_back(next);
    }
  }
}

Sprite CaptureSprite(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Sprite sprite;
  sprite.width = static_cast<int16_t>(x2 - x1 + 1);
  sprite.height = static_cast<int16_t>(y2 - y1 + 1);
  sprite.pixels.assign(static_cast<size_t>(sprite.width) * sprite.height, 0);
  size_t out = 0;
  for (int row = 0; row < sprite.height; ++row) {
    for (int column = 0; column < sprite.width; ++column) {
      // Straight from the buffer, row by row: a column past the right edge is the start of
      // the next row, and anything before or after the buffer reads as background.
      const long index = static_cast<long>(y1 + row) * screenWidth + x1 + column;
      sprite.pixels[out++] = (index >= 0 && index < screenBytes) ? screen.pixels[index] : 0;
    }
  }
  return sprite;
}

void PutSprite(const Sprite& sprite, int x, int y) {
  if (sprite.width <= 0 || sprite.height <= 0) return;
  const size_t width = static_cast<size_t>(sprite.width);
  const size_t stored = std::min(sprite.pixels.size(), width * static_cast<size_t>(sprite.height));
  for (size_t i = 0; i < stored; ++i) {
    SetPixel(x + static_cast<long>(i % width), y + static_cast<long>(i / width), sprite.pixels[i]);
  }
}

void SetPaletteEntry(int index, int red, int green, int blue) {
  // The colour registers keep eight bits of index and six of each component.
  std::array<uint8_t, 3>& entry = screen.palette[static_cast<size_t>(index & 0xFF)];
  const std::array<uint8_t, 3> value = {static_cast<uint8_t>(red & 63),
                                        static_cast<uint8_t>(green & 63),
                                        static_cast<uint8_t>(blue & 63)};
  if (entry == value) return;
  entry = value;
  ++screen.changeCount;
}

void ResetPalette() {
  if (screen.palette == DefaultVgaPalette()) return;
  screen.palette = DefaultVgaPalette();
  ++screen.changeCount;
}

void MoveTextCursor(int row, int column) {
  screen.textRow = static_cast<int16_t>(row);
  screen.textColumn = static_cast<int16_t>(column);
}

void PrintText(const std::string& text) {
  if (!screen.graphicsMode) {
    HostWriteText(text + "\n");
  } else {
    const long top = static_cast<long>(screen.textRow - 1) * textCellPixels;
    long left = static_cast<long>(screen.textColumn - 1) * textCellPixels;
    for (const char character : text) {
      const unsigned char* rows = textFont8x8[static_cast<unsigned char>(character)];
      // Only whole cells of the 40 x 25 grid are drawn; the rest of a long line is lost.
      if (left >= 0 && left + textCellPixels <= textColumns * textCellPixels && top >= 0 &&
          top + textCellPixels <= textRows * textCellPixels) {
        for (int row = 0; row < textCellPixels; ++row) {
          for (int column = 0; column < textCellPixels; ++column) {
            const bool ink = (rows[row] & (0x80 >> column)) != 0;
            SetPixel(left + column, top + row, ink ? textInk : 0);
          }
        }
      }
      left += textCellPixels;
    }
  }
  screen.textRow = static_cast<int16_t>(screen.textRow + 1);
  screen.textColumn = 1;
}

std::vector<uint8_t> ScreenToRgb() {
  std::vector<uint8_t> rgb(static_cast<size_t>(screenBytes) * 3);
  size_t out = 0;
  for (const uint8_t index : screen.pixels) {
    for (const uint8_t component : screen.palette[index]) {
      rgb[out++] = WidenPaletteComponent(component);
    }
  }
  return rgb;
}
