// In full screen there is no title to read, so the window's status line is drawn over the
// top-left corner of the picture instead, in the game's own 8 x 8 text font. It is drawn on
// the window only, never into the game's screen (nor the screenshot of that screen).
#pragma once

#include <SDL2/SDL_render.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/display/layout.h"

// Main thread, from the display as it draws a frame in full screen: the status line of the
// window over the picture, when there is one.
void DrawStatusOverlay(SDL_Renderer* renderer, const PixelRect& picture);

// The same line for a display that draws it itself: its ARGB pixels, and where they go in
// output pixels, each pixel of the line a block of scale x scale. False when there is none.
struct StatusOverlay {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  int scale = 1;
  int x = 0;
  int y = 0;
};
bool PlaceStatusOverlay(const PixelRect& picture, StatusOverlay& overlay);

// The line as ARGB pixels, white glyphs on a dark, half-see-through box with a pixel of room
// around them: 8 pixels a character plus 2 wide, 10 high. At most maxCharacters are drawn.
std::vector<uint32_t> StatusLinePixels(const std::string& text, int maxCharacters, int& width,
                                       int& height);
