// The translation of SDL key presses, typed text and terminal bytes into the key strings
// the game polls. No window is needed: the key map is pure.
#include "hosts/window/input/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

std::string Extended(char scanCode) {
  return std::string(1, '\0') + scanCode;
}

struct KeyDownCase {
  const char* name;
  SDL_Keycode keycode;
  uint16_t modifiers;
  KeyDownMeaning meaning;
  std::string key;
};

TEST(KeyMapTest, KeyPressesBecomeTheKeysTheGameCompares) {
  const KeyDownCase cases[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, KeyDownMeaning::Key, "\r"},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, KeyDownMeaning::Key, "\r"},
      {"Shift+Enter", SDLK_RETURN, KMOD_LSHIFT, KeyDownMeaning::Key, "\r"},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, KeyDownMeaning::Key, "\x1b"},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, KeyDownMeaning::Key, "\b"},
      {"Tab", SDLK_TAB, KMOD_NONE, KeyDownMeaning::Key, "\t"},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, KeyDownMeaning::Key, "\x01"},
      {"right Ctrl+Z", SDLK_z, KMOD_RCTRL, KeyDownMeaning::Key, "\x1a"},
      {"Ctrl+Shift+C", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, KeyDownMeaning::Key, "\x03"},
      {"Ctrl+Alt+Q is AltGr typing text", SDLK_q, KMOD_LCTRL | KMOD_LALT, KeyDownMeaning::Nothing,
       ""},
      {"Ctrl+digit", SDLK_1, KMOD_LCTRL, KeyDownMeaning::Nothing, ""},
      {"Up", SDLK_UP, KMOD_NONE, KeyDownMeaning::Key, Extended('H')},
      {"Down", SDLK_DOWN, KMOD_NONE, KeyDownMeaning::Key, Extended('P')},
      {"Left", SDLK_LEFT, KMOD_NONE, KeyDownMeaning::Key, Extended('K')},
      {"Right", SDLK_RIGHT, KMOD_NONE, KeyDownMeaning::Key, Extended('M')},
      {"Home", SDLK_HOME, KMOD_NONE, KeyDownMeaning::Key, Extended('G')},
      {"End", SDLK_END, KMOD_NONE, KeyDownMeaning::Key, Extended('O')},
      {"PageUp", SDLK_PAGEUP, KMOD_NONE, KeyDownMeaning::Key, Extended('I')},
      {"PageDown", SDLK_PAGEDOWN, KMOD_NONE, KeyDownMeaning::Key, Extended('Q')},
      {"Insert", SDLK_INSERT, KMOD_NONE, KeyDownMeaning::Key, Extended('R')},
      {"Delete", SDLK_DELETE, KMOD_NONE, KeyDownMeaning::Key, Extended('S')},
      {"F1 shows the help", SDLK_F1, KMOD_NONE, KeyDownMeaning::ToggleHelp, ""},
      {"F2 shows the figures", SDLK_F2, KMOD_NONE, KeyDownMeaning::ToggleFigures, ""},
      {"F3", SDLK_F3, KMOD_NONE, KeyDownMeaning::Key, Extended('=')},
      {"F5", SDLK_F5, KMOD_NONE, KeyDownMeaning::Key, Extended('?')},
      {"F6", SDLK_F6, KMOD_NONE, KeyDownMeaning::Key, Extended('@')},
      {"F7", SDLK_F7, KMOD_NONE, KeyDownMeaning::Key, Extended('A')},
      // The window's own keys, never queued for the game.
      {"Pause", SDLK_PAUSE, KMOD_NONE, KeyDownMeaning::TogglePause, ""},
      {"F8 mutes", SDLK_F8, KMOD_NONE, KeyDownMeaning::ToggleMute, ""},
      {"F9 turns the volume down", SDLK_F9, KMOD_NONE, KeyDownMeaning::VolumeDown, ""},
      {"F10 turns the volume up", SDLK_F10, KMOD_NONE, KeyDownMeaning::VolumeUp, ""},
      {"F11 toggles full screen", SDLK_F11, KMOD_NONE, KeyDownMeaning::ToggleFullscreen, ""},
      {"F12 takes a screenshot", SDLK_F12, KMOD_NONE, KeyDownMeaning::Screenshot, ""},
      {"Print Screen takes a screenshot", SDLK_PRINTSCREEN, KMOD_NONE, KeyDownMeaning::Screenshot,
       ""},
      {"Shift+F12 records", SDLK_F12, KMOD_LSHIFT, KeyDownMeaning::ToggleRecording, ""},
      {"right Shift+F12 records", SDLK_F12, KMOD_RSHIFT, KeyDownMeaning::ToggleRecording, ""},
      {"Shift+F10 is still the volume", SDLK_F10, KMOD_LSHIFT, KeyDownMeaning::VolumeUp, ""},
      {"Shift+F11 changes the filter", SDLK_F11, KMOD_RSHIFT, KeyDownMeaning::CycleFilter, ""},
      {"Shift+Up is still Up", SDLK_UP, KMOD_LSHIFT, KeyDownMeaning::Key, Extended('H')},
      {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, KeyDownMeaning::Key, Extended('H')},
      {"keypad 3 without Num Lock", SDLK_KP_3, KMOD_NONE, KeyDownMeaning::Key, Extended('Q')},
      {"keypad point without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, KeyDownMeaning::Key,
       Extended('S')},
      {"keypad 8 with Num Lock types text", SDLK_KP_8, KMOD_NUM, KeyDownMeaning::Nothing, ""},
      {"keypad 5 has no key", SDLK_KP_5, KMOD_NONE, KeyDownMeaning::Nothing, ""},
      // Printable keys arrive once, as text input; a key press as well would double them.
      {"a letter", SDLK_a, KMOD_NONE, KeyDownMeaning::Nothing, ""},
      {"Shift+letter", SDLK_a, KMOD_LSHIFT, KeyDownMeaning::Nothing, ""},
      {"Space", SDLK_SPACE, KMOD_NONE, KeyDownMeaning::Nothing, ""},
      {"plus", SDLK_PLUS, KMOD_NONE, KeyDownMeaning::Nothing, ""},
      {"keypad minus", SDLK_KP_MINUS, KMOD_NONE, KeyDownMeaning::Nothing, ""},
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, KeyDownMeaning::ToggleFullscreen, ""},
      {"right Alt+Enter", SDLK_RETURN, KMOD_RALT, KeyDownMeaning::ToggleFullscreen, ""},
      {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_LALT, KeyDownMeaning::ToggleFullscreen, ""},
  };
  for (const KeyDownCase& c : cases) {
    const KeyDownResult result = TranslateKeyDown(c.keycode, c.modifiers);
    EXPECT_EQ(result.meaning, c.meaning) << c.name;
    EXPECT_EQ(result.key, c.key) << c.name;
  }
}

struct TextCase {
  const char* name;
  const char* utf8;
  Keys keys;
};

TEST(KeyMapTest, TypedTextBecomesOneCodePage437KeyPerCharacter) {
  const TextCase cases[] = {
      {"a letter", "a", {"a"}},
      {"two characters in one event, in order", "Az", {"A", "z"}},
      {"space and punctuation", " +-", {" ", "+", "-"}},
      {"e acute", "\xC3\xA9", {"\x82"}},
      {"sharp s", "\xC3\x9F", {"\xE1"}},
      {"one half", "\xC2\xBD", {"\xAB"}},
      {"pound sign", "\xC2\xA3", {"\x9C"}},
      {"light shade", "\xE2\x96\x91", {"\xB0"}},
      {"no-break space", "\xC2\xA0", {"\xFF"}},
      {"euro sign is dropped", "\xE2\x82\xAC", {}},
      {"a dropped character keeps its neighbours",
       "a\xE2\x82\xAC"
       "b",
       {"a", "b"}},
      {"emoji is dropped", "\xF0\x9F\x98\x80", {}},
      // Code page 437 draws a face at byte 1, but byte 1 is Ctrl+A to the game.
      {"white smiling face is not Ctrl+A", "\xE2\x98\xBA", {}},
      {"a stray continuation byte is dropped", "\x80x", {"x"}},
      {"a cut-short character is dropped", "x\xC3", {"x"}},
      {"a broken character does not swallow the next", "\xC3x", {"x"}},
      {"nothing", "", {}},
  };
  for (const TextCase& c : cases) EXPECT_EQ(KeysFromTextInput(c.utf8), c.keys) << c.name;
  EXPECT_TRUE(KeysFromTextInput(nullptr).empty());
}

TEST(KeyMapTest, EveryPrintableCodePage437ByteHasExactlyOneCharacter) {
  std::vector<int> hits(256, 0);
  for (char32_t codePoint = 0; codePoint <= 0xFFFF; ++codePoint) {
    const int byte = Cp437FromCodePoint(codePoint);
    if (byte >= 0) {
      ASSERT_LT(byte, 256);
      ++hits[byte];
    }
  }
  for (int byte = 0; byte < 256; ++byte) {
    const bool printable = (byte >= 0x20 && byte <= 0x7E) || byte >= 0x80;
    EXPECT_EQ(hits[byte], printable ? 1 : 0) << "byte " << byte;
  }
}

struct TerminalCase {
  const char* name;
  std::string bytes;
  Keys keys;
};

TEST(KeyMapTest, TerminalBytesBecomeKeys) {
  const TerminalCase cases[] = {
      {"a letter", "x", {"x"}},
      {"Enter as carriage return", "\r", {"\r"}},
      {"Enter as line feed", "\n", {"\r"}},
      {"Backspace as DEL", "\x7f", {"\b"}},
      {"Ctrl+A", "\x01", {"\x01"}},
      {"Escape alone", "\x1b", {"\x1b"}},
      {"Escape then a letter", "\x1bq", {"\x1b", "q"}},
      {"Up", "\x1b[A", {Extended('H')}},
      {"Down in application mode", "\x1bOB", {Extended('P')}},
      {"Right", "\x1b[C", {Extended('M')}},
      {"Left", "\x1b[D", {Extended('K')}},
      {"Ctrl+Up is still Up", "\x1b[1;5A", {Extended('H')}},
      {"Home", "\x1b[H", {Extended('G')}},
      {"End", "\x1b[4~", {Extended('O')}},
      {"Insert", "\x1b[2~", {Extended('R')}},
      {"Delete", "\x1b[3~", {Extended('S')}},
      {"PageUp", "\x1b[5~", {Extended('I')}},
      {"PageDown", "\x1b[6~", {Extended('Q')}},
      {"F1", "\x1bOP", {Extended(';')}},
      {"F1 on the Linux console", "\x1b[[A", {Extended(';')}},
      {"F5", "\x1b[15~", {Extended('?')}},
      {"F6", "\x1b[17~", {Extended('@')}},
      {"F10", "\x1b[21~", {Extended('D')}},
      {"F12 has no key", "\x1b[24~", {}},
      {"a sequence cut short", "\x1b[1;", {}},
      {"a number past any key's", "\x1b[4294967298~", {}},
      {"a number past any int, then a key", "\x1b[99999999999999999999~x", {"x"}},
      {"keys around a sequence", "ab\x1b[Bc", {"a", "b", Extended('P'), "c"}},
      {"UTF-8 text", "\xC3\xA9", {"\x82"}},
      {"a character code page 437 lacks", "\xE2\x82\xAC", {}},
  };
  for (const TerminalCase& c : cases) EXPECT_EQ(KeysFromTerminalBytes(c.bytes), c.keys) << c.name;
}

}  // namespace
