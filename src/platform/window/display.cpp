// The game's window: the 320 x 200 screen kept crisp at any window size.
#include "platform/window/display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/screen.h"
#include "platform/window/display_layout.h"
#include "platform/window/window_icon.h"
#include "platform/window/status_overlay.h"

namespace {

// Everything that lives as long as one open window. A non-null window is the test for "open"
// throughout, and CloseDisplayWindow puts the whole record back to these defaults, so a later open
// starts afresh.
struct Display {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* frameTexture = nullptr;  // 320 x 200, the palette already applied
  SDL_Texture* sharpTexture = nullptr;  // a whole multiple of 320 x 200, blown up blocky
  int sharpScale = 0;
  int maxTextureSide = 0;
  // Set from the renderer's flags on opening, and cleared if a target texture cannot be made.
  bool canRenderToTexture = false;
  bool haveFrame = false;
  // 60 Hz, kept when the display mode gives no refresh rate.
  std::chrono::nanoseconds refreshPeriod{16666667};
  std::chrono::steady_clock::time_point lastPresent{};
};

Display display;
// Kept apart from display so that closing the window does not lose the player's options.
DisplayStart displayStart;

// The null pointer left here also tells DrawPicture to draw the frame texture directly.
void DestroySharpTexture() {
  if (display.sharpTexture != nullptr) SDL_DestroyTexture(display.sharpTexture);
  display.sharpTexture = nullptr;
  display.sharpScale = 0;
}

// Makes sure the blocky intermediate matches the picture's size; false when it cannot be
// had, and the frame is then stretched in one step.
bool PrepareSharpTexture(const PixelRect& picture) {
  if (!display.canRenderToTexture) return false;
  const int scale = SharpScaleFor(picture, display.maxTextureSide);
  // Resizing the window often leaves the whole-number scale as it was, and the texture can then be
  // kept.
  if (scale == display.sharpScale && display.sharpTexture != nullptr) return true;
  DestroySharpTexture();
  display.sharpTexture =
      SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                        screenWidth * scale, screenHeight * scale);
  if (display.sharpTexture == nullptr) {
    // Remembered so that the failed creation is not tried again on every frame; reopening the
    // window allows a new try.
    display.canRenderToTexture = false;
    return false;
  }
  // The frame is copied into this texture with nearest sampling, which makes hard blocks. Linear
  // sampling from here to the window then softens only the blocks' edges.
  SDL_SetTextureScaleMode(display.sharpTexture, SDL_ScaleModeLinear);
  display.sharpScale = scale;
  return true;
}

// Draws the frame into the window's back buffer, ready to present.
void DrawPicture() {
  int outputWidth = 0;
  int outputHeight = 0;
  // The size is asked for in pixels on each draw, since on a high-DPI display it can differ from
  // the window's own size.
  SDL_GetRendererOutputSize(display.renderer, &outputWidth, &outputHeight);
  // Whole-number blocks need no smoothing, so the frame is copied straight, nearest.
  const bool integer = displayStart.integerScaling;
  const PixelRect picture = integer ? IntegerPictureRect(outputWidth, outputHeight)
                                    : LetterboxRect(outputWidth, outputHeight);
  const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
  // The copy to the window below uses the sharp texture whenever there is one, so one left from
  // smoothed drawing would be stretched here with stale contents.
  if (integer) DestroySharpTexture();

  if (!integer && PrepareSharpTexture(picture)) {
    SDL_SetRenderTarget(display.renderer, display.sharpTexture);
    SDL_RenderCopy(display.renderer, display.frameTexture, nullptr, nullptr);
    // Drawing must go back to the window before the clear, or the clear would wipe the blown-up
    // frame.
    SDL_SetRenderTarget(display.renderer, nullptr);
  }
  SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
  // Paints the borders around the picture, and overwrites a back buffer whose contents are
  // undefined after a present.
  SDL_RenderClear(display.renderer);
  SDL_RenderCopy(display.renderer,
                 display.sharpTexture != nullptr ? display.sharpTexture : display.frameTexture,
                 nullptr, &target);
  if ((SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN) != 0) {
    DrawStatusOverlay(display.renderer, picture);
  }
}

void Present() {
  DrawPicture();
  SDL_RenderPresent(display.renderer);
  // Where vsync is missing (a software renderer, a virtual display) presents would run as
  // fast as the game changes its screen: hold them to the refresh rate instead.
  const auto sinceLast = std::chrono::steady_clock::now() - display.lastPresent;
  // At 60 Hz the limit is 12.5 ms. Presents paced by vsync come about 16.7 ms apart and pass
  // without a wait; one only 5 ms after the last sleeps for the remaining 11.7 ms or so. The
  // margin keeps ordinary jitter from adding a sleep on top of vsync.
  if (sinceLast < display.refreshPeriod * 3 / 4) {
    std::this_thread::sleep_for(display.refreshPeriod - sinceLast);
  }
  // Read again after any sleep, so the next interval is counted from the end of this one.
  display.lastPresent = std::chrono::steady_clock::now();
}

}  // namespace

// Only stores the options: the size and fullscreen choices count at the next OpenDisplayWindow,
// while integerScaling is read at each draw.
void SetDisplayStart(const DisplayStart& start) {
  displayStart = start;
}

bool OpenDisplayWindow(std::string& error) {
  if (display.window != nullptr) return true;
  int width = displayStart.windowWidth;
  int height = displayStart.windowHeight;
  if (width <= 0 || height <= 0) {
    // These bounds stay in use if SDL cannot report the desktop's.
    SDL_Rect usable{0, 0, 1280, 960};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = displayStart.windowScale > 0 ? displayStart.windowScale
                                                   : StartWindowScale(usable.w, usable.h);
    width = screenWidth * scale;
    // The height comes from the width at 4:3, not from the 200 rows, so scale 3 gives 960 x 720
    // and the game's pixels are shown taller than wide.
    height = screenWidth * 3 / 4 * scale;
  }
  const Uint32 fullscreen = displayStart.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  display.window =
      SDL_CreateWindow("Bouncetron", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | fullscreen);
  if (display.window == nullptr) {
    error = std::string("cannot open the game window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(display.window, screenWidth, screenWidth * 3 / 4);
  SetGameWindowIcon(display.window);
  display.renderer =
      SDL_CreateRenderer(display.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Takes whatever renderer SDL can offer, perhaps without vsync; Present does the pacing then.
  if (display.renderer == nullptr) display.renderer = SDL_CreateRenderer(display.window, -1, 0);
  if (display.renderer == nullptr) {
    // The message is copied before closing, because SDL calls made during the teardown could
    // replace it.
    error = std::string("cannot draw in the game window: ") + SDL_GetError();
    CloseDisplayWindow();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(display.renderer, &info);
  display.canRenderToTexture = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  // The smaller limit is kept so that one number bounds both sides of the sharp texture.
  display.maxTextureSide = std::min(info.max_texture_width, info.max_texture_height);
  display.frameTexture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
  if (display.frameTexture == nullptr) {
    error = std::string("cannot draw in the game window: ") + SDL_GetError();
    CloseDisplayWindow();
    return false;
  }
  // Nearest sampling is what makes the blow-up blocky, both into the sharp texture and straight to
  // the window.
  SDL_SetTextureScaleMode(display.frameTexture, SDL_ScaleModeNearest);
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(display.window, &mode) == 0 && mode.refresh_rate > 0) {
    // A rate of 144 gives 6944444 ns.
    display.refreshPeriod = std::chrono::nanoseconds(1000000000LL / mode.refresh_rate);
  }
  display.haveFrame = false;
  // Shows black until the first ShowFrame, as the frame texture has no contents yet.
  SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
  SDL_RenderClear(display.renderer);
  SDL_RenderPresent(display.renderer);
  return true;
}

// Textures go before their renderer, and the renderer before its window. Each pointer is tested,
// so OpenDisplayWindow can call this when it has got only part of the way.
void CloseDisplayWindow() {
  DestroySharpTexture();
  if (display.frameTexture != nullptr) SDL_DestroyTexture(display.frameTexture);
  if (display.renderer != nullptr) SDL_DestroyRenderer(display.renderer);
  if (display.window != nullptr) SDL_DestroyWindow(display.window);
  display = Display{};
}

bool DisplayWindowIsOpen() {
  return display.window != nullptr;
}

uint32_t DisplayWindowId() {
  // SDL gives no window the id 0, so events can be compared with this even while the window is
  // closed.
  return display.window != nullptr ? SDL_GetWindowID(display.window) : 0;
}

void ShowFrame(const HandedFrame& frame) {
  if (display.window == nullptr) return;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    uint32_t argb = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      // Components 0, 1 and 2 shift by 16, 8 and 0 bits, giving red, green and blue in ARGB order
      // under a full alpha.
      argb |= static_cast<uint32_t>(WidenPaletteComponent(frame.palette[i][c])) << (16 - 8 * c);
    }
    colours[i] = argb;
  }
  void* texels = nullptr;
  int pitchBytes = 0;
  // If the lock fails the frame is skipped and haveFrame keeps its value. A locked texture need
  // not hold the old pixels, so the loop below writes every one.
  if (SDL_LockTexture(display.frameTexture, nullptr, &texels, &pitchBytes) != 0) return;
  for (int y = 0; y < screenHeight; ++y) {
    // Rows are stepped by SDL's pitch, which may be more than the width times four bytes.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitchBytes);
    const uint8_t* source = frame.pixels.data() + y * screenWidth;
    for (int x = 0; x < screenWidth; ++x) row[x] = colours[source[x]];
  }
  SDL_UnlockTexture(display.frameTexture);
  display.haveFrame = true;
  Present();
}

void RedrawDisplay() {
  // Without a first frame the texture's contents are undefined and must not be presented.
  if (display.window == nullptr || !display.haveFrame) return;
  Present();
}

void ToggleDisplayFullscreen() {
  if (display.window == nullptr) return;
  const bool fullscreen = (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(display.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Redrawn at once because the output size has changed and the game may not hand over a new frame
  // soon.
  RedrawDisplay();
}

bool ReadShownPicture(std::vector<uint8_t>& rgb, int& width, int& height) {
  if (display.window == nullptr || !display.haveFrame) return false;
  SDL_GetRendererOutputSize(display.renderer, &width, &height);
  if (width <= 0 || height <= 0) return false;
  // What a present leaves in the back buffer is undefined: the picture is drawn afresh, read,
  // and then presented, so the window goes on showing it.
  DrawPicture();
  rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  // A pitch of width * 3 packs the rows without padding, matching the size rgb was given above.
  const bool read = SDL_RenderReadPixels(display.renderer, nullptr, SDL_PIXELFORMAT_RGB24,
                                         rgb.data(), width * 3) == 0;
  // Presented even when the read failed, since the back buffer has been redrawn either way.
  SDL_RenderPresent(display.renderer);
  return read;
}
