// The player's own keys and buttons: a moved key sends its game key or window key, the key
// it moved from sends nothing, every other key is left as it was, and each bad line is one
// fault with the defaults kept.
#include "hosts/window/input/key_bindings.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hosts/window/input/controller_keys.h"
#include "machine/keyboard.h"

namespace {

SettingsFile WithKeys(const std::string& text) {
  SettingsFile file;
  file.path = "k.conf";
  ParseSettingsText(text, file);
  return file;
}

struct Press {
  SDL_Keycode keycode;
  uint16_t modifiers;
  bool decided;  // by the bindings, rather than left to TranslateKeyDown and text input
  KeyDownMeaning meaning;
  std::string key;
};

void ExpectPresses(const char* what, std::initializer_list<Press> presses) {
  for (const Press& press : presses) {
    KeyDownResult result;
    const bool decided = BoundKeyDown(press.keycode, press.modifiers, result);
    const std::string name = std::string(what) + ": " + SDL_GetKeyName(press.keycode);
    EXPECT_EQ(decided, press.decided) << name;
    if (!decided || !press.decided) continue;
    EXPECT_EQ(result.meaning, press.meaning) << name;
    EXPECT_EQ(result.key, press.key) << name;
  }
}

TEST(KeyBindingsTest, AMovedKeySendsTheGameItsKeyAndTheOldOneNothing) {
  EXPECT_TRUE(BindKeys(WithKeys("[keys]\nplayer1_up = Q\nup = I, Keypad 8\npause = P\n")).empty());
  ExpectPresses("moved", {
                             {SDLK_q, KMOD_NONE, true, KeyDownMeaning::Key, "w"},
                             {SDLK_q, KMOD_LSHIFT, true, KeyDownMeaning::Key, "w"},
                             {SDLK_w, KMOD_NONE, true, KeyDownMeaning::Nothing, ""},
                             {SDLK_i, KMOD_NONE, true, KeyDownMeaning::Key, upArrowKey},
                             {SDLK_KP_8, KMOD_NONE, true, KeyDownMeaning::Key, upArrowKey},
                             {SDLK_UP, KMOD_NONE, true, KeyDownMeaning::Nothing, ""},
                             {SDLK_p, KMOD_NONE, true, KeyDownMeaning::TogglePause, ""},
                             {SDLK_PAUSE, KMOD_NONE, true, KeyDownMeaning::Nothing, ""},
                             // Untouched: to TranslateKeyDown and text input, as ever.
                             {SDLK_x, KMOD_NONE, false, KeyDownMeaning::Nothing, ""},
                             {SDLK_DOWN, KMOD_NONE, false, KeyDownMeaning::Nothing, ""},
                             {SDLK_F8, KMOD_NONE, false, KeyDownMeaning::Nothing, ""},
                             {SDLK_a, KMOD_NONE, false, KeyDownMeaning::Nothing, ""},
                         });
  BindKeys(WithKeys(""));
  ExpectPresses("no bindings", {{SDLK_q, KMOD_NONE, false, KeyDownMeaning::Nothing, ""},
                                {SDLK_w, KMOD_NONE, false, KeyDownMeaning::Nothing, ""}});
}

TEST(KeyBindingsTest, AModifierHeldWinsOverThePlainKey) {
  EXPECT_TRUE(BindKeys(WithKeys("[keys]\nscreenshot = F5\nmute = Ctrl+M\n")).empty());
  ExpectPresses("modifiers",
                {
                    {SDLK_F5, KMOD_NONE, true, KeyDownMeaning::Screenshot, ""},
                    {SDLK_F12, KMOD_NONE, true, KeyDownMeaning::Nothing, ""},
                    {SDLK_F12, KMOD_LSHIFT, false, KeyDownMeaning::Nothing, ""},  // recording
                    {SDLK_m, KMOD_RCTRL, true, KeyDownMeaning::ToggleMute, ""},
                    {SDLK_m, KMOD_NONE, false, KeyDownMeaning::Nothing, ""},
                });
  BindKeys(WithKeys(""));
}

TEST(KeyBindingsTest, ABadLineIsOneFaultAndItsNameKeepsItsDefaults) {
  const std::vector<std::string> faults =
      BindKeys(WithKeys("[keys]\n"
                        "player1_up = Q\n"
                        "player1_down = Q\n"
                        "player1_stop = Nokey\n"
                        "jump = J\n"
                        "enter = Space\n"
                        "[buttons]\n"
                        "pause = start\n"
                        "escape = bogus\n"));
  const std::set<std::string> expected = {
      "k.conf:3: a key of player1_down is bound twice, so player1_down keeps its default keys",
      "k.conf:4: no key named 'Nokey', so player1_stop keeps its default keys",
      "k.conf:5: no key 'jump' in [keys]",
      "k.conf:8: a button of pause is bound twice, so pause keeps its default buttons",
      "k.conf:9: no controller button named 'bogus', so escape keeps its default buttons",
  };
  EXPECT_EQ(std::set<std::string>(faults.begin(), faults.end()), expected);
  ExpectPresses("after faults", {
                                    {SDLK_q, KMOD_NONE, true, KeyDownMeaning::Key, "w"},
                                    {SDLK_x, KMOD_NONE, false, KeyDownMeaning::Nothing, ""},
                                    {SDLK_SPACE, KMOD_NONE, true, KeyDownMeaning::Key, "\r"},
                                    {SDLK_RETURN, KMOD_NONE, true, KeyDownMeaning::Nothing, ""},
                                });
  EXPECT_EQ(BoundButton(0, SDL_CONTROLLER_BUTTON_START).key, enterKey);
  EXPECT_EQ(BoundButton(1, SDL_CONTROLLER_BUTTON_GUIDE).meaning, KeyDownMeaning::TogglePause);
  BindKeys(WithKeys(""));
}

TEST(KeyBindingsTest, SwappedKeysAreNoClash) {
  EXPECT_TRUE(BindKeys(WithKeys("[keys]\nplayer1_up = Up\nup = W\n")).empty());
  ExpectPresses("swapped", {{SDLK_UP, KMOD_NONE, true, KeyDownMeaning::Key, "w"},
                            {SDLK_w, KMOD_NONE, true, KeyDownMeaning::Key, upArrowKey}});
  BindKeys(WithKeys(""));
}

TEST(KeyBindingsTest, ButtonsMoveOnTheControllerOfTheirPlayer) {
  BindKeys(WithKeys(""));
  EXPECT_EQ(BoundButton(0, SDL_CONTROLLER_BUTTON_GUIDE).meaning, KeyDownMeaning::TogglePause);
  EXPECT_EQ(BoundButton(0, SDL_CONTROLLER_BUTTON_DPAD_UP).key, upArrowKey);
  EXPECT_EQ(BoundButton(1, SDL_CONTROLLER_BUTTON_A).key, "s");
  EXPECT_TRUE(BindKeys(WithKeys("[buttons]\nplayer1_up = y\nmute = leftshoulder\n")).empty());
  EXPECT_EQ(BoundButton(1, SDL_CONTROLLER_BUTTON_Y).key, "w");
  EXPECT_EQ(BoundButton(1, SDL_CONTROLLER_BUTTON_DPAD_UP).meaning, KeyDownMeaning::Nothing);
  EXPECT_EQ(BoundButton(0, SDL_CONTROLLER_BUTTON_Y).meaning, KeyDownMeaning::Nothing);
  EXPECT_EQ(BoundButton(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER).meaning, KeyDownMeaning::ToggleMute);
  EXPECT_EQ(BoundButton(1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER).meaning, KeyDownMeaning::ToggleMute);
  // The defaults the pad sends without a settings file are still the table's.
  EXPECT_EQ(ControllerButtonKey(1, SDL_CONTROLLER_BUTTON_DPAD_UP), "w");
  BindKeys(WithKeys(""));
}

// A window key added to the table must get a name in [keys], or the player cannot move it.
TEST(KeyBindingsTest, EveryWindowKeyHasAName) {
  for (const WindowKey& windowKey : windowKeys) {
    for (const WindowKeyPress& press : windowKey.presses) {
      if (press.keycode == SDLK_UNKNOWN) continue;
      EXPECT_NE(WindowKeySetting(press.meaning), nullptr) << windowKey.keysShown;
    }
  }
}

}  // namespace
