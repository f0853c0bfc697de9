// Keys from SDL events and from the terminal, turned into the PC key strings the game polls.
// Pure translation with no window behind it, so the tables can be checked on their own.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Key: a key for the game. The others are the window's own keys, which the game never sees.
enum class KeyDownMeaning : uint8_t {
  Nothing,
  Key,
  ToggleFullscreen,
  TogglePause,
  ToggleMute,
  VolumeDown,
  VolumeUp,
  Screenshot,
  ToggleRecording,
  ToggleHelp,
  ToggleFigures,
  CycleFilter,
  ToggleMatchRecording,
};

// A press that stands for a window key: the key, and the modifier that must be held with it
// (either key of its group will do), KMOD_NONE for none. Where a key has both, the press with
// its modifier held wins over the plain one.
struct WindowKeyPress {
  SDL_Keycode keycode = SDLK_UNKNOWN;
  SDL_Keymod modifier = KMOD_NONE;
  KeyDownMeaning meaning = KeyDownMeaning::Nothing;
  const char* name = nullptr;  // as the manual and the README name the press
};

// One line of the window keys that --help lists, with the presses it stands for. This table
// is the only place the window keys are written down: TranslateKeyDown reads its presses, the
// help prints its lines, and a test holds the manual and the README to it.
struct WindowKey {
  const char* keysShown;
  const char* whatItDoes;
  std::array<WindowKeyPress, 3> presses;  // the unused ones SDLK_UNKNOWN
};

inline constexpr WindowKey windowKeys[] = {
    {"F1",
     "show and hide these keys, the game paused (Escape hides them too)",
     {{{SDLK_F1, KMOD_NONE, KeyDownMeaning::ToggleHelp, "F1"}}}},
    {"F2",
     "show and hide the figures: presents, game frames, sound latency, core",
     {{{SDLK_F2, KMOD_NONE, KeyDownMeaning::ToggleFigures, "F2"}}}},
    {"Pause",
     "pause and resume (losing the focus pauses too)",
     {{{SDLK_PAUSE, KMOD_NONE, KeyDownMeaning::TogglePause, "Pause"}}}},
    {"F8", "mute and unmute", {{{SDLK_F8, KMOD_NONE, KeyDownMeaning::ToggleMute, "F8"}}}},
    {"F9, F10",
     "volume down, up",
     {{{SDLK_F9, KMOD_NONE, KeyDownMeaning::VolumeDown, "F9"},
       {SDLK_F10, KMOD_NONE, KeyDownMeaning::VolumeUp, "F10"}}}},
    {"F11",
     "full screen and back (as Alt+Enter)",
     {{{SDLK_F11, KMOD_NONE, KeyDownMeaning::ToggleFullscreen, "F11"},
       {SDLK_RETURN, KMOD_ALT, KeyDownMeaning::ToggleFullscreen, "Alt+Enter"},
       {SDLK_KP_ENTER, KMOD_ALT, KeyDownMeaning::ToggleFullscreen, "Alt+Enter"}}}},
    {"Shift+F11",
     "the next filter: crisp, smooth, scanlines",
     {{{SDLK_F11, KMOD_SHIFT, KeyDownMeaning::CycleFilter, "Shift+F11"}}}},
    {"F12",
     "screenshot (as Print Screen), into the pictures folder",
     {{{SDLK_F12, KMOD_NONE, KeyDownMeaning::Screenshot, "F12"},
       {SDLK_PRINTSCREEN, KMOD_NONE, KeyDownMeaning::Screenshot, "Print Screen"}}}},
    {"Shift+F12",
     "start and stop recording the music as WAV and VGM, into the music folder",
     {{{SDLK_F12, KMOD_SHIFT, KeyDownMeaning::ToggleRecording, "Shift+F12"}}}},
    {"Ctrl+F12",
     "start and stop recording the match, picture and sound, into the videos folder",
     {{{SDLK_F12, KMOD_CTRL, KeyDownMeaning::ToggleMatchRecording, "Ctrl+F12"}}}},
};

struct KeyDownResult {
  KeyDownMeaning meaning = KeyDownMeaning::Nothing;
  std::string key;  // in PollKey form when meaning is Key
};

// A key press as SDL reports it. Printable keys mean nothing here: they arrive once, as text
// input. Enter, Escape, Backspace, Tab, Ctrl+letter and the extended keys come from here.
KeyDownResult TranslateKeyDown(SDL_Keycode keycode, uint16_t modifiers);

// The code page 437 byte showing this character, or -1 when the code page has none. Only
// the printable bytes count: 0x20..0x7E and 0x80..0xFF.
int Cp437FromCodePoint(char32_t codePoint);

// One key per character of typed text (UTF-8); characters code page 437 lacks are dropped.
std::vector<std::string> KeysFromTextInput(const char* utf8);

// Bytes read from a raw terminal: control bytes, UTF-8 text and the escape sequences that
// terminals send for arrows, editing keys and F1 to F10.
std::vector<std::string> KeysFromTerminalBytes(const std::string& bytes);
