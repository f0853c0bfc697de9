// What the controllers' buttons and stick stand for: the first controller as the arrows,
// Enter and Escape, the second as W, X and S, and a stick that neither flickers nor sends
// a key for coming back to the middle.
#include "hosts/window/input/controller_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/keyboard.h"

namespace {

struct ButtonCase {
  const char* name;
  int slot;
  SDL_GameControllerButton button;
  std::string key;
};

TEST(ControllerKeysTest, ButtonsOfTheFirstTwoControllersAreTheirPlayersKeys) {
  const ButtonCase cases[] = {
      {"first: pad up is the up arrow", 0, SDL_CONTROLLER_BUTTON_DPAD_UP, upArrowKey},
      {"first: pad down is the down arrow", 0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, downArrowKey},
      {"first: A stops like Enter", 0, SDL_CONTROLLER_BUTTON_A, enterKey},
      {"first: Start is Enter", 0, SDL_CONTROLLER_BUTTON_START, enterKey},
      {"first: Back is Escape", 0, SDL_CONTROLLER_BUTTON_BACK, escapeKey},
      {"first: B is nothing", 0, SDL_CONTROLLER_BUTTON_B, ""},
      {"first: pad left is nothing", 0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, ""},
      {"second: pad up is W", 1, SDL_CONTROLLER_BUTTON_DPAD_UP, "w"},
      {"second: pad down is X", 1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "x"},
      {"second: A stops like S", 1, SDL_CONTROLLER_BUTTON_A, "s"},
      // Enter would stop the other player's paddle, Escape end both players' match.
      {"second: Start is nothing", 1, SDL_CONTROLLER_BUTTON_START, ""},
      {"second: Back is nothing", 1, SDL_CONTROLLER_BUTTON_BACK, ""},
      {"a third plays no part", 2, SDL_CONTROLLER_BUTTON_DPAD_UP, ""},
  };
  for (const ButtonCase& c : cases)
    EXPECT_EQ(ControllerButtonKey(c.slot, c.button), c.key) << c.name;
}

TEST(ControllerKeysTest, TheStickSendsAKeyOnlyWhenPushedIntoAnotherZone) {
  // The stick's travel, the zone after each position and the first controller's key.
  struct Step {
    int value;
    int zone;
    std::string key;
  };
  const std::vector<Step> travel = {
      {0, 0, ""},
      {-10000, 0, ""},           // not yet half way
      {-16384, -1, upArrowKey},  // pushed up
      {-30000, -1, ""},          // further up: still the same push
      {-9000, -1, ""},           // let go a little: still up
      {-8000, 0, ""},            // back in the middle: no key, the paddle goes on
      {20000, 1, downArrowKey},  // pushed down
      {-32768, -1, upArrowKey},  // flicked straight over to up
      {32767, 1, downArrowKey},
      {0, 0, ""},
  };
  int zone = 0;
  for (const Step& step : travel) {
    const int next = StickZone(zone, step.value);
    EXPECT_EQ(next, step.zone) << step.value;
    EXPECT_EQ(StickKey(0, zone, next), step.key) << step.value;
    zone = next;
  }
  EXPECT_EQ(StickKey(1, 0, -1), "w");
  EXPECT_EQ(StickKey(1, 0, 1), "x");
}

}  // namespace
