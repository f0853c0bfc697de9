// The window presented through an SDL renderer, a GPU's.
#include "hosts/window/display/renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "hosts/window/display/layout.h"
#include "hosts/window/display/status_overlay.h"
#include "machine/screen.h"

namespace {

// Turns a frame of palette indices into the window's picture, keeping its textures in one shared
// presenter that the functions here work on. Starting fills the presenter; each present then
// uploads the frame, draws it and shows it, while reading the picture back draws the last uploaded
// frame again without a new upload. The two helper textures are made while drawing, kept as long
// as their size still fits, and dropped once the plan or the filter has no use for them. Stopping
// destroys the textures and the renderer, after which presenting does nothing and reading fails.
struct RendererPresenter {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* frameTexture = nullptr;  // 320 x 200, the palette already applied
  SDL_Texture* sharpTexture = nullptr;  // a whole multiple of 320 x 200, blown up blocky
  int sharpScale = 0;
  SDL_Texture* shadeTexture = nullptr;  // 1 x the picture's height: the scan lines' shade
  int shadeHeight = 0;
  int maxTextureSide = 0;
  // Cleared as well when a target texture cannot be created, so that later frames do not try again
  // until the next start.
  bool canRenderToTexture = false;
};

RendererPresenter presenter;

void DestroySharpTexture() {
  if (presenter.sharpTexture != nullptr) SDL_DestroyTexture(presenter.sharpTexture);
  presenter.sharpTexture = nullptr;
  presenter.sharpScale = 0;
}

// Makes sure the blocky intermediate matches the plan's blow-up; false when it cannot be
// had, and the frame is then stretched in one step.
bool PrepareSharpTexture(const PicturePlan& plan) {
  if (!presenter.canRenderToTexture) return false;
  // One scale serves both ways, since plans of whole blocks, which may differ across and down, are
  // drawn directly and do not come here. A scale of 4 gives a texture of 1280 x 800.
  const int scale = plan.columnScale;
  if (scale == presenter.sharpScale && presenter.sharpTexture != nullptr) return true;
  DestroySharpTexture();
  presenter.sharpTexture =
      SDL_CreateTexture(presenter.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                        screenWidth * scale, screenHeight * scale);
  if (presenter.sharpTexture == nullptr) {
    presenter.canRenderToTexture = false;
    return false;
  }
  // Linear applies when this texture is shrunk or stretched to the picture; the blow-up into it
  // follows the frame texture's own mode, nearest.
  SDL_SetTextureScaleMode(presenter.sharpTexture, SDL_ScaleModeLinear);
  presenter.sharpScale = scale;
  return true;
}

void DestroyShadeTexture() {
  if (presenter.shadeTexture != nullptr) SDL_DestroyTexture(presenter.shadeTexture);
  presenter.shadeTexture = nullptr;
  presenter.shadeHeight = 0;
}

// The scan lines as a column of black, each row as see-through as the row is bright, laid
// over the picture stretched across it; false when it cannot be had.
bool PrepareShadeTexture(int pictureHeight) {
  if (pictureHeight == presenter.shadeHeight && presenter.shadeTexture != nullptr) return true;
  DestroyShadeTexture();
  // A limit of 0 means none is known. A picture too tall for a texture is shown without scan
  // lines.
  if (presenter.maxTextureSide > 0 && pictureHeight > presenter.maxTextureSide) return false;
  presenter.shadeTexture = SDL_CreateTexture(presenter.renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, 1, pictureHeight);
  if (presenter.shadeTexture == nullptr) return false;
  std::vector<uint32_t> texels;
  for (const uint16_t shade : ScanlineShades(pictureHeight, screenHeight)) {
    // The shade becomes the alpha of a black texel: 256 gives 0, leaving the picture untouched,
    // and 96 gives 160, or 0xA0000000. A shade of 0 would give 256, which does not fit in eight
    // bits, hence the limit of 255.
    texels.push_back(static_cast<uint32_t>(std::min(256 - shade, 255)) << 24);
  }
  SDL_UpdateTexture(presenter.shadeTexture, nullptr, texels.data(), 4);
  SDL_SetTextureBlendMode(presenter.shadeTexture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(presenter.shadeTexture, SDL_ScaleModeNearest);
  presenter.shadeHeight = pictureHeight;
  return true;
}

void UploadFrame(const HandedFrame& frame) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    uint32_t argb = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      // Components 0, 1 and 2 land at bits 16, 8 and 0, the red, green and blue of ARGB8888.
      argb |= static_cast<uint32_t>(WidenPaletteComponent(frame.palette[i][c])) << (16 - 8 * c);
    }
    colours[i] = argb;
  }
  void* texels = nullptr;
  int pitchBytes = 0;
  if (SDL_LockTexture(presenter.frameTexture, nullptr, &texels, &pitchBytes) != 0) return;
  for (int y = 0; y < screenHeight; ++y) {
    // The pitch is in bytes and may be more than 320 x 4, so the row is found in bytes before the
    // cast.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitchBytes);
    const uint8_t* source = frame.pixels.data() + y * screenWidth;
    for (int x = 0; x < screenWidth; ++x) row[x] = colours[source[x]];
  }
  SDL_UnlockTexture(presenter.frameTexture);
}

// Draws the uploaded frame into the window's back buffer, ready to present.
void DrawPicture(const PictureStyle& style) {
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(presenter.renderer, &outputWidth, &outputHeight);
  const PicturePlan plan = FilteredPlan(
      PlanPicture(outputWidth, outputHeight, style.integerScaling, presenter.maxTextureSide),
      style.filter);
  const SDL_Rect target{plan.picture.x, plan.picture.y, plan.picture.width, plan.picture.height};
  // Whole blocks need no smoothing: the frame is copied straight, nearest; smoothing with no
  // blow-up before it is the frame copied straight, linearly.
  const bool direct = !plan.smooth || plan.columnScale == 1;
  // The copy to the window below takes the sharp texture whenever there is one, so one left from
  // an earlier plan would be drawn in place of the new frame.
  if (direct) DestroySharpTexture();
  SDL_SetTextureScaleMode(presenter.frameTexture,
                          plan.smooth && direct ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (!direct && PrepareSharpTexture(plan)) {
    SDL_SetRenderTarget(presenter.renderer, presenter.sharpTexture);
    SDL_RenderCopy(presenter.renderer, presenter.frameTexture, nullptr, nullptr);
    // Back to the window, or the clear and the copies below would go into the texture.
    SDL_SetRenderTarget(presenter.renderer, nullptr);
  }
  // The clear also paints the bars around the picture, as the back buffer's contents are undefined
  // after a present.
  SDL_SetRenderDrawColor(presenter.renderer, 0, 0, 0, 255);
  SDL_RenderClear(presenter.renderer);
  SDL_RenderCopy(
      presenter.renderer,
      presenter.sharpTexture != nullptr ? presenter.sharpTexture : presenter.frameTexture, nullptr,
      &target);
  if (style.filter != PictureFilter::Scanlines) {
    DestroyShadeTexture();
  } else if (PrepareShadeTexture(plan.picture.height)) {
    SDL_RenderCopy(presenter.renderer, presenter.shadeTexture, nullptr, &target);
  }
  // Drawn last, so that the scan lines do not darken the text.
  DrawOverlays(presenter.renderer, plan.picture, style.statusLine);
}

}  // namespace

// A presenter already running must be stopped first, since its pointers are overwritten here
// without being freed. On failure the renderer has been destroyed too, and the caller must not use
// it again.
bool StartRendererPresenter(SDL_Renderer* renderer, std::string& error) {
  presenter = RendererPresenter{};
  presenter.renderer = renderer;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  presenter.canRenderToTexture = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  presenter.maxTextureSide = std::min(info.max_texture_width, info.max_texture_height);
  presenter.frameTexture = SDL_CreateTexture(
      renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
  if (presenter.frameTexture == nullptr) {
    // The message is fetched before the clean-up, whose SDL calls could replace it.
    error = std::string("cannot draw in the game window: ") + SDL_GetError();
    StopRendererPresenter();
    return false;
  }
  SDL_SetTextureScaleMode(presenter.frameTexture, SDL_ScaleModeNearest);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  return true;
}

void StopRendererPresenter() {
  // Textures go before their renderer, because destroying it frees them as well and would leave
  // these pointers dangling.
  DestroySharpTexture();
  DestroyShadeTexture();
  if (presenter.frameTexture != nullptr) SDL_DestroyTexture(presenter.frameTexture);
  if (presenter.renderer != nullptr) SDL_DestroyRenderer(presenter.renderer);
  presenter = RendererPresenter{};
}

void PresentWithRenderer(const HandedFrame& frame, const PictureStyle& style) {
  if (presenter.renderer == nullptr) return;
  UploadFrame(frame);
  DrawPicture(style);
  SDL_RenderPresent(presenter.renderer);
}

bool ReadRendererPicture(const PictureStyle& style, std::vector<uint8_t>& rgb, int& width,
                         int& height) {
  if (presenter.renderer == nullptr) return false;
  SDL_GetRendererOutputSize(presenter.renderer, &width, &height);
  if (width <= 0 || height <= 0) return false;
  // The style has to be the one last presented for the result to match what the window showed.
  DrawPicture(style);
  rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  // Read before the present, while the back buffer still holds the drawing. Rows are packed at
  // width x 3 bytes, with no padding.
  const bool read = SDL_RenderReadPixels(presenter.renderer, nullptr, SDL_PIXELFORMAT_RGB24,
                                         rgb.data(), width * 3) == 0;
  SDL_RenderPresent(presenter.renderer);
  return read;
}
