// The window presented straight into its framebuffer, the crisp picture drawn on the processor.
#include "hosts/window/display/framebuffer.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "hosts/window/display/crisp_scale.h"
#include "hosts/window/display/layout.h"
#include "hosts/window/display/status_overlay.h"
#include "machine/screen.h"

namespace {

// Draws the game's screen on the processor into SDL's surface for the window, then pushes it out.
// One shared presenter holds the state: presents and reads do nothing until a start has succeeded,
// and a stop resets it. Each present fetches the surface again, plans the picture's rectangle,
// prepares the scaler and draws picture and overlays, either in place or by way of a staging
// surface. The surface last cleared in full links the calls: a present that meets another one
// redraws the bars, and a read that does so fails.
struct FramebufferPresenter {
  SDL_Window* window = nullptr;
  CrispScaler scaler;
  // Only compared by address, as SDL owns the window's surface and may replace it after a resize.
  SDL_Surface* clearedSurface = nullptr;  // the window surface whose bars are drawn
  SDL_Surface* staging = nullptr;         // the picture, for surfaces not 32 bits a pixel
};

FramebufferPresenter presenter;

void FreeStaging() {
  if (presenter.staging != nullptr) SDL_FreeSurface(presenter.staging);
  presenter.staging = nullptr;
}

// Where the picture is drawn: straight into the window's surface when its pixels are four
// 8-bit lanes, else into a staging surface that SDL converts from.
SDL_Surface* PictureTarget(SDL_Surface* surface, const PixelRect& picture) {
  if (surface->format->BytesPerPixel == 4) {
    FreeStaging();
    return surface;
  }
  // The staging surface is kept between presents and remade only when the picture's size changes.
  // It stays null if SDL cannot make one, and the present then gives up.
  if (presenter.staging == nullptr || presenter.staging->w != picture.width ||
      presenter.staging->h != picture.height) {
    FreeStaging();
    presenter.staging = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32,
                                                       SDL_PIXELFORMAT_RGB888);
  }
  return presenter.staging;
}

// The window's text over the picture, blended into the pixels at origin (the picture's
// top-left corner), pitchBytes apart.
void DrawOverlay(uint8_t* origin, int pitchBytes, const SDL_PixelFormat* format,
                 const PixelRect& picture, const StatusOverlay& overlay) {
  const int right = std::min(overlay.x + overlay.width * overlay.scale, picture.width);
  const int bottom = std::min(overlay.y + overlay.height * overlay.scale, picture.height);
  for (int y = std::max(overlay.y, 0); y < bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(origin + y * pitchBytes);
    const uint32_t* line =
        &overlay.pixels[static_cast<size_t>((y - overlay.y) / overlay.scale) * overlay.width];
    for (int x = std::max(overlay.x, 0); x < right; ++x) {
      const uint32_t argb = line[(x - overlay.x) / overlay.scale];
      const uint32_t alpha = argb >> 24;
      if (alpha == 0) continue;
      // Mapped to the target's own format, whose colour lanes may be ordered differently from the
      // overlay's ARGB.
      const uint32_t colour =
          SDL_MapRGB(format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
      row[x] = alpha == 0xFF ? colour : BlendPixels(row[x], colour, alpha);
    }
  }
}

}  // namespace

bool StartFramebufferPresenter(SDL_Window* window, std::string& error) {
  presenter = FramebufferPresenter{};
  // SDL would otherwise weigh up a GL texture as the framebuffer, the very thing avoided.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL reads the hint when it first makes the surface, so the hint has to be set before this
  // call.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    error = std::string("cannot draw in the game window: ") + SDL_GetError();
    return false;
  }
  // Set only once there is a surface, so that after a failed start presents and reads return at
  // once.
  presenter.window = window;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  presenter.clearedSurface = surface;
  return true;
}

void StopFramebufferPresenter() {
  // Freed before the reset, which merely overwrites the pointer.
  FreeStaging();
  presenter = FramebufferPresenter{};
}

void PresentToFramebuffer(const HandedFrame& frame, const PictureStyle& style, bool wholeWindow) {
  if (presenter.window == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(presenter.window);
  if (surface == nullptr) return;
  // The 0 says there is no texture size limit, since no texture is involved here.
  const PicturePlan plan =
      FilteredPlan(PlanPicture(surface->w, surface->h, style.integerScaling, 0), style.filter);
  const PixelRect& picture = plan.picture;
  if (picture.width <= 0 || picture.height <= 0) return;
  // A new surface has no bars drawn yet, so the caller's wish for the picture alone is overruled.
  if (surface != presenter.clearedSurface) wholeWindow = true;
  if (wholeWindow) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    presenter.clearedSurface = surface;
  }
  PrepareCrispScaler(presenter.scaler, picture.width, picture.height, plan.columnScale,
                     plan.rowScale, style.filter == PictureFilter::Scanlines);

  SDL_Surface* target = PictureTarget(surface, picture);
  if (target == nullptr) return;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = SDL_MapRGB(target->format, WidenPaletteComponent(frame.palette[i][0]),
                            WidenPaletteComponent(frame.palette[i][1]),
                            WidenPaletteComponent(frame.palette[i][2]));
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  auto* origin = static_cast<uint8_t*>(target->pixels);
  // A staging surface holds just the picture and starts at its corner; the window's surface needs
  // the offset. In a 1280 x 1040 window the picture starts at row 40, so with a pitch of 5120 that
  // is 204800 bytes. The 4 holds because PictureTarget returns the surface itself only at four
  // bytes a pixel.
  if (target == surface) origin += picture.y * surface->pitch + picture.x * 4;
  DrawCrisp(presenter.scaler, frame.pixels.data(), colours, origin, target->pitch);
  for (const StatusOverlay& overlay :
       PlaceOverlays(PixelRect{0, 0, picture.width, picture.height}, style.statusLine)) {
    DrawOverlay(origin, target->pitch, target->format, picture, overlay);
  }
  // Unlocked before the blit, as SDL does not blit from a locked surface.
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  const SDL_Rect pictureRect{picture.x, picture.y, picture.width, picture.height};
  if (target != surface) {
    // SDL writes the clipped rectangle back into its argument, so a copy is passed and pictureRect
    // stays whole for the update below.
    SDL_Rect placed = pictureRect;
    SDL_BlitSurface(target, nullptr, surface, &placed);
  }
  if (wholeWindow) {
    SDL_UpdateWindowSurface(presenter.window);
  } else {
    SDL_UpdateWindowSurfaceRects(presenter.window, &pictureRect, 1);
  }
}

bool ReadFramebufferPicture(std::vector<uint8_t>& rgb, int& width, int& height) {
  if (presenter.window == nullptr || presenter.clearedSurface == nullptr) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(presenter.window);
  // A surface made afresh since the last present holds nothing yet.
  if (surface != presenter.clearedSurface) return false;
  width = surface->w;
  height = surface->h;
  // Rows are packed with no padding, three bytes a pixel: 1280 x 960 takes 3686400 bytes.
  rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  return SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                           SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3) == 0;
}
