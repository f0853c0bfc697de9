// The window's text over the picture: rasterised afresh in a small texture each time it is
// drawn, which happens only while there is something to say.
#include "hosts/window/display/status_overlay.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "hosts/window/input/key_help.h"
#include "hosts/window/player/figures.h"
#include "hosts/window/player/window_keys.h"
#include "hosts/window/player/window_status.h"
#include "machine/text_font.h"

namespace {

constexpr uint32_t glyphColour = 0xFFFFFFFFu;
constexpr uint32_t boxColour = 0xB0000000u;
constexpr int glyphSide = 8;
constexpr int border = 1;
constexpr int lineHeight = glyphSide + 2;
// The help's lines are this long at most where the picture has room; it is drawn a font
// pixel a screen pixel or larger, as the picture allows.
constexpr int helpCharacters = 88;

}  // namespace

std::vector<uint32_t> TextBoxPixels(const std::vector<std::string>& lines, int maxCharacters,
                                    int& width, int& height) {
  int longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, static_cast<int>(line.size()));
  const int count = std::clamp(longest, 0, std::max(maxCharacters, 0));
  const int rows = static_cast<int>(lines.size());
  width = glyphSide * count + 2 * border;
  height = rows * lineHeight - (rows > 0 ? lineHeight - glyphSide : 0) + 2 * border;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), boxColour);
  for (int row = 0; row < rows; ++row) {
    const std::string& text = lines[static_cast<size_t>(row)];
    const int top = border + row * lineHeight;
    const int shown = std::min(static_cast<int>(text.size()), count);
    for (int i = 0; i < shown; ++i) {
      // Paths may hold any bytes; the font has a glyph for every one.
      const unsigned char* glyph = textFont8x8[static_cast<unsigned char>(text[i])];
      for (int y = 0; y < glyphSide; ++y) {
        for (int x = 0; x < glyphSide; ++x) {
          if ((glyph[y] & (0x80 >> x)) == 0) continue;
          pixels[static_cast<size_t>(top + y) * width + border + glyphSide * i + x] = glyphColour;
        }
      }
    }
  }
  return pixels;
}

std::vector<uint32_t> StatusLinePixels(const std::string& text, int maxCharacters, int& width,
                                       int& height) {
  return TextBoxPixels({text}, maxCharacters, width, height);
}

namespace {

// One line in the picture's left corner, at the top or the bottom, each font pixel a block of
// picture.height / rowsAFontPixel screen pixels (at least one).
bool PlaceLine(const std::string& line, const PixelRect& picture, int rowsAFontPixel, bool atBottom,
               StatusOverlay& overlay) {
  if (line.empty() || picture.width <= 0 || picture.height <= 0) return false;
  overlay.scale = std::max(1, picture.height / rowsAFontPixel);
  const int room = (picture.width / overlay.scale - 4 * border) / glyphSide;
  overlay.pixels = StatusLinePixels(line, room, overlay.width, overlay.height);
  overlay.x = picture.x + 2 * overlay.scale;
  overlay.y = atBottom ? picture.y + picture.height - (overlay.height + 2) * overlay.scale
                       : picture.y + 2 * overlay.scale;
  return true;
}

}  // namespace

bool PlaceStatusOverlay(const PixelRect& picture, StatusOverlay& overlay) {
  // As large as the game's own text on the picture: one font pixel per screen pixel.
  return PlaceLine(WindowStatusLine(), picture, 200, false, overlay);
}

bool PlaceFiguresOverlay(const PixelRect& picture, StatusOverlay& overlay) {
  // Half the size of the game's text: a long line, for the curious, not for play.
  return PlaceLine(FiguresLine(), picture, 400, true, overlay);
}

bool PlaceHelpOverlay(const PixelRect& picture, StatusOverlay& overlay) {
  if (!HelpShowing() || picture.width <= 0 || picture.height <= 0) return false;
  const int widest = glyphSide * helpCharacters + 4 * border;
  overlay.scale = std::max(1, picture.width / widest);
  const int room = std::max(1, (picture.width / overlay.scale - 4 * border) / glyphSide);
  overlay.pixels = TextBoxPixels(WindowKeyHelpLines(room), room, overlay.width, overlay.height);
  // Taller than the picture at this size: smaller, down to a font pixel a screen pixel.
  while (overlay.scale > 1 && overlay.height * overlay.scale > picture.height) --overlay.scale;
  overlay.x = picture.x + std::max(0, (picture.width - overlay.width * overlay.scale) / 2);
  overlay.y = picture.y + std::max(0, (picture.height - overlay.height * overlay.scale) / 2);
  return true;
}

std::vector<StatusOverlay> PlaceOverlays(const PixelRect& picture, bool statusLine) {
  std::vector<StatusOverlay> overlays;
  StatusOverlay overlay;
  if (statusLine && PlaceStatusOverlay(picture, overlay)) overlays.push_back(overlay);
  if (PlaceFiguresOverlay(picture, overlay)) overlays.push_back(overlay);
  if (PlaceHelpOverlay(picture, overlay)) overlays.push_back(overlay);
  return overlays;
}

namespace {

void DrawOverlay(SDL_Renderer* renderer, const StatusOverlay& overlay) {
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

}  // namespace

void DrawOverlays(SDL_Renderer* renderer, const PixelRect& picture, bool statusLine) {
  for (const StatusOverlay& overlay : PlaceOverlays(picture, statusLine)) {
    DrawOverlay(renderer, overlay);
  }
}
