// The game's icon on the window, at the 64-pixel size of the installed icons.
#include "hosts/window/display/window_icon.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "match/game_icon.h"

namespace {

constexpr int windowIconPixels = 64;

std::vector<uint8_t> windowIcon;

}  // namespace

void PrepareWindowIcon() {
  if (windowIcon.empty()) windowIcon = DrawGameIcon(windowIconPixels);
}

void SetGameWindowIcon(SDL_Window* window) {
  if (window == nullptr || windowIcon.empty()) return;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(windowIcon.data(), windowIconPixels, windowIconPixels, 32,
                                         windowIconPixels * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  // The window keeps a copy of its own.
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}
