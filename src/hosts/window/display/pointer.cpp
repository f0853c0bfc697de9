// The mouse pointer over the game's window: hidden in full screen, and after a moment still.
#include "hosts/window/display/pointer.h"

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto hideAfterStill = std::chrono::seconds(2);

struct Pointer {
  bool shown = true;
  SteadyClock::time_point lastMotion{};
};

Pointer pointer;

void ShowPointer(bool show) {
  if (show == pointer.shown) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  pointer.shown = show;
}

}  // namespace

void ResetPointer() {
  pointer.lastMotion = SteadyClock::now();
  pointer.shown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
  ShowPointer(true);
}

void NotePointerEvent(const SDL_Event& event, bool fullscreen) {
  if (event.type != SDL_MOUSEMOTION) return;
  pointer.lastMotion = SteadyClock::now();
  if (!fullscreen) ShowPointer(true);
}

int UpdatePointer(bool fullscreen) {
  if (fullscreen) {
    ShowPointer(false);
    return -1;
  }
  if (!pointer.shown) return -1;
  const auto still = SteadyClock::now() - pointer.lastMotion;
  if (still >= hideAfterStill) {
    ShowPointer(false);
    return -1;
  }
  // Rounded up, so that the wait ends when the pointer is due and not a moment before.
  return static_cast<int>(
             std::chrono::duration_cast<std::chrono::milliseconds>(hideAfterStill - still)
                 .count()) +
         1;
}
