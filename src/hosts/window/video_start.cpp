// SDL video started quietly, with SDL's silent fallbacks to nothing turned into a refusal.
#include "hosts/window/video_start.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "hosts/window/environment.h"
#include "hosts/window/no_display_reason.h"
#include "hosts/window/quiet_stderr.h"

namespace {

constexpr char windowClass[] = "bouncetron";

// Offscreen and dummy drivers show nothing; SDL falls back to them silently, so they are
// accepted only when asked for by name.
bool VideoDriverShowsAnything() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = LookUpEnvironment("SDL_VIDEODRIVER");
  return asked != nullptr && std::strstr(asked, driver) != nullptr;
}

// Probing for a display makes some libraries print complaints of their own; the one line
// the player needs is the no-display reason.
int InitVideoQuietly() {
  const int savedStderr = SilenceStderr();
  const int result = SDL_Init(SDL_INIT_VIDEO);
  RestoreStderr(savedStderr);
  return result;
}

}  // namespace

bool StartVideo(std::string& error) {
  // The window's class ties it to the desktop entry's StartupWMClass, whatever the program
  // file is called; a class the player set is kept.
  setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass, 0);
  if (InitVideoQuietly() != 0) {
    error = NoDisplayReason(LookUpEnvironment, SDL_GetError());
    return false;
  }
  if (!VideoDriverShowsAnything()) {
    error = NoDisplayReason(LookUpEnvironment, nullptr);
    SDL_Quit();
    return false;
  }
  return true;
}
