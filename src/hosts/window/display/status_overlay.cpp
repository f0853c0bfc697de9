// The status line over the picture: rasterised afresh in a small texture each time it is
// drawn, which happens only in full screen and only while there is something to say.
#include "hosts/window/display/status_overlay.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "hosts/window/player/window_status.h"
#include "machine/text_font.h"

namespace {

constexpr uint32_t glyphColour = 0xFFFFFFFFu;
constexpr uint32_t boxColour = 0xB0000000u;
constexpr int glyphSide = 8;
constexpr int border = 1;

}  // namespace

std::vector<uint32_t> StatusLinePixels(const std::string& text, int maxCharacters, int& width,
                                       int& height) {
  const int count = std::clamp(static_cast<int>(text.size()), 0, std::max(maxCharacters, 0));
  width = glyphSide * count + 2 * border;
  height = glyphSide + 2 * border;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), boxColour);
  for (int i = 0; i < count; ++i) {
    // Paths may hold any bytes; the font has a glyph for every one.
    const unsigned char* rows = textFont8x8[static_cast<unsigned char>(text[i])];
    for (int y = 0; y < glyphSide; ++y) {
      for (int x = 0; x < glyphSide; ++x) {
        if ((rows[y] & (0x80 >> x)) == 0) continue;
        pixels[static_cast<size_t>(border + y) * width + border + glyphSide * i + x] = glyphColour;
      }
    }
  }
  return pixels;
}

bool PlaceStatusOverlay(const PixelRect& picture, StatusOverlay& overlay) {
  const std::string line = WindowStatusLine();
  if (line.empty() || picture.width <= 0 || picture.height <= 0) return false;
  // As large as the game's own text on the picture: one font pixel per screen pixel.
  overlay.scale = std::max(1, picture.height / 200);
  const int room = (picture.width / overlay.scale - 4 * border) / glyphSide;
  overlay.pixels = StatusLinePixels(line, room, overlay.width, overlay.height);
  overlay.x = picture.x + 2 * overlay.scale;
  overlay.y = picture.y + 2 * overlay.scale;
  return true;
}

void DrawStatusOverlay(SDL_Renderer* renderer, const PixelRect& picture) {
  StatusOverlay overlay;
  if (!PlaceStatusOverlay(picture, overlay)) return;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, overlay.width, overlay.height);
  if (texture == nullptr) return;
  SDL_UpdateTexture(texture, nullptr, overlay.pixels.data(), overlay.width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  const SDL_Rect target{overlay.x, overlay.y, overlay.width * overlay.scale,
                        overlay.height * overlay.scale};
  SDL_RenderCopy(renderer, texture, nullptr, &target);
  SDL_DestroyTexture(texture);
}
