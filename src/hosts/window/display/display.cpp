// The game's window: the 320 x 200 screen kept crisp at any window size, through a GPU's
// renderer, or straight into the window's framebuffer where GL would be a software rasteriser.
#include "hosts/window/display/display.h"

#include <SDL2/SDL.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "hosts/window/display/framebuffer.h"
#include "hosts/window/display/fullscreen.h"
#include "hosts/window/display/gl_probe.h"
#include "hosts/window/display/layout.h"
#include "hosts/window/display/loss.h"
#include "hosts/window/display/renderer.h"
#include "hosts/window/display/window_icon.h"
#include "machine/screen.h"

namespace {

enum class PresentPath : uint8_t { Renderer, Framebuffer };

struct Display {
  SDL_Window* window = nullptr;
  PresentPath path = PresentPath::Renderer;
  bool haveFrame = false;
  HandedFrame frame;  // the last one shown, for redraws
  std::chrono::nanoseconds refreshPeriod{16666667};
  std::chrono::steady_clock::time_point lastPresent{};
};

Display display;
DisplayStart displayStart;

// Longer than the probe ever takes but on a machine brought to its knees.
constexpr int glProbeWaitMs = 3000;

// Counts presents, for bench/measure-window.sh to read from outside.
uint64_t presentedFrameCount = 0;

// A renderer that SDL_RENDER_DRIVER asks for is used as asked ("software" is the framebuffer);
// else the GPU's, unless there is no GL or it draws on the processor (see display_gl_probe).
bool StartPresenter(std::string& error) {
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool askedAnything = asked != nullptr && asked[0] != '\0';
  const bool useRenderer = askedAnything ? strcasecmp(asked, "software") != 0
                                         : TakeGlProbeAnswer(glProbeWaitMs) == GlKind::Gpu;
  if (useRenderer) {
    SDL_Renderer* renderer = SDL_CreateRenderer(
        display.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr && askedAnything) renderer = SDL_CreateRenderer(display.window, -1, 0);
    if (renderer != nullptr) {
      display.path = PresentPath::Renderer;
      return StartRendererPresenter(renderer, error);
    }
    if (askedAnything) {
      error = std::string("cannot draw in the game window: ") + SDL_GetError();
      return false;
    }
  }
  display.path = PresentPath::Framebuffer;
  return StartFramebufferPresenter(display.window, error);
}

// The smallest rectangle holding every screen: a window larger shows nothing more, and what
// its presenting needs grows with it.
SDL_Rect AllScreens() {
  SDL_Rect all{0, 0, 0, 0};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&all, &bounds, &all);
  }
  return all;
}

// Asks a window grown past every screen back within them (window managers keep to the
// maximum size; a client resizing it directly need not); false until it is.
bool WindowWithinScreens() {
  if (WindowIsFullscreen(display.window)) return true;
  const SDL_Rect screens = AllScreens();
  if (screens.w <= 0 || screens.h <= 0) return true;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(display.window, &width, &height);
  if (width <= screens.w && height <= screens.h) return true;
  SDL_SetWindowSize(display.window, std::min(width, screens.w), std::min(height, screens.h));
  return false;
}

// In full screen there is no title to show the window's status line, so it goes over the
// picture.
PictureStyle CurrentStyle() {
  PictureStyle style;
  style.integerScaling = displayStart.integerScaling;
  style.filter = displayStart.filter;
  style.statusLine = WindowIsFullscreen(display.window);
  return style;
}

void Present(bool wholeWindow) {
  if (!WindowWithinScreens()) return;
  if (display.path == PresentPath::Renderer) {
    PresentWithRenderer(display.frame, CurrentStyle());
  } else {
    PresentToFramebuffer(display.frame, CurrentStyle(), wholeWindow);
  }
  ++presentedFrameCount;
  // Where vsync is missing (a software renderer, a virtual display) presents would run as
  // fast as the game changes its screen: hold them to the refresh rate instead.
  const auto sinceLast = std::chrono::steady_clock::now() - display.lastPresent;
  if (sinceLast < display.refreshPeriod * 3 / 4) {
    std::this_thread::sleep_for(display.refreshPeriod - sinceLast);
  }
  display.lastPresent = std::chrono::steady_clock::now();
}

}  // namespace

void SetDisplayStart(const DisplayStart& start) {
  displayStart = start;
}

bool OpenDisplayWindow(std::string& error) {
  if (display.window != nullptr) return true;
  SDL_Rect usableBounds{0, 0, 1280, 960};
  SDL_GetDisplayUsableBounds(0, &usableBounds);
  const PixelRect usable{usableBounds.x, usableBounds.y, usableBounds.w, usableBounds.h};
  PixelRect start{0, 0, displayStart.windowWidth, displayStart.windowHeight};
  bool keepShape = false;
  if (start.width <= 0 || start.height <= 0) {
    start = StartWindowSize(usable.width, usable.height);
    if (displayStart.windowScale > 0) {
      start.width = screenWidth * displayStart.windowScale;
      start.height = screenWidth * 3 / 4 * displayStart.windowScale;
      keepShape = true;
    }
  }
  // A window larger than the desktop would open off it, its title bar out of reach.
  start = PlaceWindow(start.width, start.height, usable, keepShape);
  const Uint32 fullscreen = displayStart.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  display.window = SDL_CreateWindow("Bouncetron", start.x, start.y, start.width, start.height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | fullscreen);
  if (display.window == nullptr) {
    error = std::string("cannot open the game window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(display.window, std::min(start.width, screenWidth),
                           std::min(start.height, screenWidth * 3 / 4));
  SetGameWindowIcon(display.window);
  const SDL_Rect screens = AllScreens();
  if (screens.w > 0 && screens.h > 0) {
    SDL_SetWindowMaximumSize(display.window, std::max(screens.w, start.width),
                             std::max(screens.h, start.height));
  }
  CheckStartFullscreen(display.window);
  if (!StartPresenter(error)) {
    CloseDisplayWindow();
    return false;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(display.window, &mode) == 0 && mode.refresh_rate > 0) {
    display.refreshPeriod = std::chrono::nanoseconds(1000000000LL / mode.refresh_rate);
  }
  display.haveFrame = false;
  return true;
}

void CloseDisplayWindow() {
  StopRendererPresenter();
  StopFramebufferPresenter();
  if (display.window != nullptr) {
    NoteWindowClosing(display.window);
    SDL_DestroyWindow(display.window);
  }
  ForgetWindowFullscreen();
  display.window = nullptr;
  display.haveFrame = false;
}

bool DisplayWindowIsOpen() {
  return display.window != nullptr;
}

uint32_t DisplayWindowId() {
  return display.window != nullptr ? SDL_GetWindowID(display.window) : 0;
}

void ShowFrame(const HandedFrame& frame, bool windowChanged) {
  if (display.window == nullptr) return;
  display.frame = frame;
  display.haveFrame = true;
  Present(windowChanged);
}

uint64_t PresentedFrames() {
  return presentedFrameCount;
}

void RedrawDisplay() {
  if (display.window == nullptr || !display.haveFrame) return;
  Present(true);
}

bool DisplayIsFullscreen() {
  return display.window != nullptr && WindowIsFullscreen(display.window);
}

void ToggleDisplayFullscreen() {
  if (display.window == nullptr) return;
  SetWindowFullscreen(display.window, !WindowIsFullscreen(display.window));
  RedrawDisplay();
}

const char* CycleDisplayFilter() {
  displayStart.filter = NextPictureFilter(displayStart.filter);
  RedrawDisplay();
  return PictureFilterName(displayStart.filter);
}

PictureFilter DisplayFilter() {
  return displayStart.filter;
}

bool ReadShownPicture(std::vector<uint8_t>& rgb, int& width, int& height) {
  if (display.window == nullptr || !display.haveFrame) return false;
  if (display.path == PresentPath::Renderer) {
    return ReadRendererPicture(CurrentStyle(), rgb, width, height);
  }
  return ReadFramebufferPicture(rgb, width, height);
}
