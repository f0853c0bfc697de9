// What a game controller's buttons and stick stand for as keys.
#include "hosts/window/input/controller_keys.h"

#include "machine/keyboard.h"

namespace {

// A stick counts as pushed past half way and as back at a quarter.
constexpr int stickPushed = 16384;
constexpr int stickReleased = 8192;

}  // namespace

std::string ControllerButtonKey(int slot, SDL_GameControllerButton button) {
  if (slot == 0) {
    switch (button) {
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return upArrowKey;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return downArrowKey;
      case SDL_CONTROLLER_BUTTON_A:
      case SDL_CONTROLLER_BUTTON_START:
        return enterKey;
      case SDL_CONTROLLER_BUTTON_BACK:
        return escapeKey;
      default:
        return "";
    }
  }
  if (slot == 1) {
    switch (button) {
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "w";
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "x";
      case SDL_CONTROLLER_BUTTON_A:
        return "s";
      default:
        return "";
    }
  }
  return "";
}

int StickZone(int previousZone, int value) {
  if (value <= -stickPushed) return -1;
  if (value >= stickPushed) return 1;
  if (previousZone == -1 && value <= -stickReleased) return -1;
  if (previousZone == 1 && value >= stickReleased) return 1;
  return 0;
}

std::string StickKey(int slot, int fromZone, int toZone) {
  if (toZone == fromZone || toZone == 0) return "";
  return ControllerButtonKey(
      slot, toZone < 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN);
}
