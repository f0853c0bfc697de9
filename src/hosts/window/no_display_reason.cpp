// Why no display could be had, in the player's terms.
#include "hosts/window/no_display_reason.h"

namespace {

bool Named(const char* value) {
  return value != nullptr && value[0] != '\0';
}

}  // namespace

// Nothing at all named, or a display that nobody serves.
std::string NoDisplayReason(const char* (*lookup)(const char*), const char* sdlError) {
  const char* x = lookup("DISPLAY");
  const char* wayland = lookup("WAYLAND_DISPLAY");
  std::string reason;
  if (Named(x)) reason = std::string("DISPLAY is ") + x + ", but no X server answers there";
  if (Named(wayland)) {
    if (!reason.empty()) reason += "; ";
    reason +=
        std::string("WAYLAND_DISPLAY is ") + wayland + ", but no Wayland compositor answers there";
  }
  if (reason.empty()) reason = "neither DISPLAY nor WAYLAND_DISPLAY names a display";
  const char* driver = lookup("SDL_VIDEODRIVER");
  if (Named(driver) && Named(sdlError)) {
    reason += std::string("; SDL_VIDEODRIVER is ") + driver + ": " + sdlError;
  }
  return "no display to open the game window on (" + reason + ")";
}
