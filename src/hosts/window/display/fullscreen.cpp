// Full screen. Asking for it is a request to the window manager; with none running nobody
// grants it, and SDL draws for the screen's size into a window still at its old one.
#include "hosts/window/display/fullscreen.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct OwnFullscreen {
  bool on = false;
  SDL_Rect windowed{0, 0, 0, 0};  // where the window was, to go back to
};

OwnFullscreen own;

// An EWMH window manager names its check window on the root; without one, no full screen
// request is ever answered.
bool NoWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Display* x = info.info.x11.display;
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &after, &data);
  const bool present = status == Success && type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return !present;
}

}  // namespace

void SetWindowFullscreen(SDL_Window* window, bool fullscreen) {
  if (window == nullptr || fullscreen == WindowIsFullscreen(window)) return;
  if (!own.on && !NoWindowManager(window)) {
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  if (fullscreen) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
    SDL_GetWindowPosition(window, &own.windowed.x, &own.windowed.y);
    SDL_GetWindowSize(window, &own.windowed.w, &own.windowed.h);
    own.on = true;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
  } else {
    own.on = false;
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, own.windowed.w, own.windowed.h);
    SDL_SetWindowPosition(window, own.windowed.x, own.windowed.y);
  }
}

bool WindowIsFullscreen(SDL_Window* window) {
  if (window == nullptr) return false;
  return own.on || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void CheckStartFullscreen(SDL_Window* window) {
  if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) return;
  if (!NoWindowManager(window)) return;
  SDL_SetWindowFullscreen(window, 0);
  SetWindowFullscreen(window, true);
}

void ForgetWindowFullscreen() {
  own = OwnFullscreen{};
}
