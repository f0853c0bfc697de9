// The keys and controller buttons the player moves in the settings file's [keys] and
// [buttons]: the game's keys and the window's, by name, each with its defaults.
#pragma once

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keycode.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/input/key_map.h"
#include "hosts/window/player/settings_file.h"

inline constexpr SDL_GameControllerButton noButton = SDL_CONTROLLER_BUTTON_INVALID;

// A key the game reads, by the one character it is, or by its scan code for an extended key;
// the keyboard's keys and the controller's buttons that send it unless the player says else.
struct GameKey {
  const char* setting;  // its name in [keys] and [buttons]
  const char* whatItDoes;
  char character;  // 0 for an extended key
  char scanCode;   // of an extended key, else 0
  std::array<SDL_Keycode, 2> keys;
  int slot;  // the controller that sends it: 0 the first plugged in, 1 the second
  std::array<SDL_GameControllerButton, 2> buttons;
};

// Each key string once: the game reads the same string on every screen, so the up arrow is
// the menu's up, the second player's and the one player's alike.
inline constexpr GameKey gameKeys[] = {
    {"player1_up",
     "the first player's up (left paddle)",
     'w',
     0,
     {SDLK_w, SDLK_UNKNOWN},
     1,
     {SDL_CONTROLLER_BUTTON_DPAD_UP, noButton}},
    {"player1_down",
     "the first player's down",
     'x',
     0,
     {SDLK_x, SDLK_UNKNOWN},
     1,
     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, noButton}},
    {"player1_stop",
     "the first player's stop",
     's',
     0,
     {SDLK_s, SDLK_UNKNOWN},
     1,
     {SDL_CONTROLLER_BUTTON_A, noButton}},
    {"up",
     "up in the menu and lists; the second player's up, and one player's",
     0,
     'H',
     {SDLK_UP, SDLK_UNKNOWN},
     0,
     {SDL_CONTROLLER_BUTTON_DPAD_UP, noButton}},
    {"down",
     "down in the menu and lists; the second player's down, and one player's",
     0,
     'P',
     {SDLK_DOWN, SDLK_UNKNOWN},
     0,
     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, noButton}},
    {"enter",
     "choose; the second player's stop, and one player's",
     '\r',
     0,
     {SDLK_RETURN, SDLK_KP_ENTER},
     0,
     {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START}},
    {"escape",
     "leave the match or the screen",
     '\x1b',
     0,
     {SDLK_ESCAPE, SDLK_UNKNOWN},
     0,
     {SDL_CONTROLLER_BUTTON_BACK, noButton}},
};

// The key string a game key sends, as PollKey hands it over.
std::string GameKeyString(const GameKey& key);

// The name in [keys] and [buttons] of a window key's meaning (one name for each meaning in
// windowKeys), nullptr for none.
const char* WindowKeySetting(KeyDownMeaning meaning);

// The keys the player moved a window key's meaning to, as the help names them ("Shift+P,
// Pause"); "" while it keeps its defaults.
std::string MovedKeysShownAs(KeyDownMeaning meaning);

// Every name [keys] and [buttons] take, the game's keys first, then the window's in the
// order of windowKeys.
std::vector<std::string> BindingSettings();

// Takes the file's [keys] and [buttons] over the defaults, for the whole run. Each fault
// (an unknown name, a key or button bound twice) is one line, and that name keeps its
// default keys or buttons.
std::vector<std::string> BindKeys(const SettingsFile& file);

// A key press the bindings decide: true with the result when the press is bound to a name
// the player moved, or is a key the player moved away (which then means nothing); false to
// leave the press to TranslateKeyDown and text input as ever.
bool BoundKeyDown(SDL_Keycode keycode, uint16_t modifiers, KeyDownResult& result);

// What a button on the controller in a slot means: a game key, a window key or Nothing.
KeyDownResult BoundButton(int slot, SDL_GameControllerButton button);
