// The 320 x 200 palette screen model shared by both hosts: pixels, the 6-bit palette,
// the drawing operations with their exact rounding and clipping, and the 40 x 25 text cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int screenWidth = 320;
inline constexpr int screenHeight = 200;
inline constexpr int screenBytes = screenWidth * screenHeight;

struct ScreenModel {
  std::array<uint8_t, screenBytes> pixels{};          // row by row, one palette index each
  std::array<std::array<uint8_t, 3>, 256> palette{};  // red, green, blue, each 0..63
  bool graphicsMode = false;                          // false: the text screen
  int16_t textRow = 1;                                // text cursor, both from 1
  int16_t textColumn = 1;
  uint32_t changeCount = 0;  // bumped by every change a player could see
};

extern ScreenModel screen;

struct Sprite {
  int16_t width = 0;
  int16_t height = 0;
  std::vector<uint8_t> pixels;  // width * height, row by row
};

void SetGraphicsMode();
void SetTextMode();
void ClearScreen();
void PlotPixel(double x, double y, int colour);
int ReadPixel(double x, double y);
void DrawLine(double x1, double y1, double x2, double y2, int colour);
void DrawBox(double x1, double y1, double x2, double y2, int colour);
void FillBox(double x1, double y1, double x2, double y2, int colour);
inline constexpr double defaultCircleAspect = 213.0 / 256.0;
void DrawCircle(double cx, double cy, double radius, int colour,
                double aspect = defaultCircleAspect);
void FloodFill(double x, double y, int paintColour, int borderColour);
Sprite CaptureSprite(int x1, int y1, int x2, int y2);
void PutSprite(const Sprite& sprite, int x, int y);
void SetPaletteEntry(int index, int red, int green, int blue);
void ResetPalette();
void MoveTextCursor(int row, int column);
void PrintText(const std::string& text);

// The standard VGA default palette, 6-bit components.
const std::array<std::array<uint8_t, 3>, 256>& DefaultVgaPalette();

// A 6-bit palette component as the 8-bit level the player sees, so that 63 becomes 255.
inline constexpr uint8_t WidenPaletteComponent(uint8_t component) {
  return static_cast<uint8_t>((component & 63) * 4 + (component & 63) / 16);
}

// What the player sees: each pixel as 8-bit RGB, each component widened as above.
std::vector<uint8_t> ScreenToRgb();
