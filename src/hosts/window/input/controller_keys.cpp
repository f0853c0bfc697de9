// What a game controller's buttons and stick stand for as keys.
#include "hosts/window/input/controller_keys.h"

#include "hosts/window/input/key_bindings.h"

namespace {

// A stick counts as pushed past half way and as back at a quarter.
constexpr int stickPushed = 16384;
constexpr int stickReleased = 8192;

}  // namespace

std::string ControllerButtonKey(int slot, SDL_GameControllerButton button) {
  for (const GameKey& key : gameKeys) {
    if (key.slot != slot) continue;
    for (const SDL_GameControllerButton sends : key.buttons) {
      if (sends == button) return GameKeyString(key);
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
