// The window's own text over the picture, in the game's own 8 x 8 text font: the status line
// in full screen (where no title shows), the F1 help and the F2 figures. It is drawn on the
// window only, never into the game's screen (nor the screenshot of that screen).
#pragma once

#include <SDL2/SDL_render.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/display/layout.h"

// Main thread, from the display as it draws a frame: the status line (statusLine: in full
// screen), the figures and the help over the picture, those there are.
void DrawOverlays(SDL_Renderer* renderer, const PixelRect& picture, bool statusLine);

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

// The figures' line in the picture's bottom-left corner, and the help in its middle, the
// same way; false while they are hidden.
bool PlaceFiguresOverlay(const PixelRect& picture, StatusOverlay& overlay);
bool PlaceHelpOverlay(const PixelRect& picture, StatusOverlay& overlay);

// All that goes over the picture, in the order drawn.
std::vector<StatusOverlay> PlaceOverlays(const PixelRect& picture, bool statusLine);

// The line as ARGB pixels, white glyphs on a dark, half-see-through box with a pixel of room
// around them: 8 pixels a character plus 2 wide, 10 high. At most maxCharacters are drawn.
std::vector<uint32_t> StatusLinePixels(const std::string& text, int maxCharacters, int& width,
                                       int& height);

// Lines of text the same way, each 10 pixels high, as wide as the longest.
std::vector<uint32_t> TextBoxPixels(const std::vector<std::string>& lines, int maxCharacters,
                                    int& width, int& height);
