// Keys from SDL events and from the terminal, turned into the PC key strings the game polls.
// Pure translation with no window behind it, so the tables can be checked on their own.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <string>
#include <vector>

// Key: a key for the game. The others are the window's own keys, which the game never sees:
// Pause, F8 (mute), F9 and F10 (volume), F11 and Alt+Enter (full screen), F12 and Print
// Screen (screenshot), Shift+F12 (recording).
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
