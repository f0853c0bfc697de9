// Keys from SDL events and from the terminal, turned into the PC key strings the game polls.
#include "hosts/window/input/key_map.h"

#include <array>
#include <cstddef>

#include "machine/keyboard.h"

namespace {

// What the upper half of code page 437 shows, byte 0x80 onwards.
constexpr std::array<char16_t, 128> cp437UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The scan-code character of an extended key, or 0 when the key is not one.
char ScanCodeOf(SDL_Keycode keycode, bool numLock) {
  switch (keycode) {
    case SDLK_UP:
      return 'H';
    case SDLK_DOWN:
      return 'P';
    case SDLK_LEFT:
      return 'K';
    case SDLK_RIGHT:
      return 'M';
    case SDLK_HOME:
      return 'G';
    case SDLK_END:
      return 'O';
    case SDLK_PAGEUP:
      return 'I';
    case SDLK_PAGEDOWN:
      return 'Q';
    case SDLK_INSERT:
      return 'R';
    case SDLK_DELETE:
      return 'S';
    case SDLK_F1:
      return ';';
    case SDLK_F2:
      return '<';
    case SDLK_F3:
      return '=';
    case SDLK_F4:
      return '>';
    case SDLK_F5:
      return '?';
    case SDLK_F6:
      return '@';
    case SDLK_F7:
      return 'A';
    default:
      break;
  }
  // With Num Lock on the keypad types digits, which arrive as text input instead.
  if (numLock) return 0;
  switch (keycode) {
    case SDLK_KP_8:
      return 'H';
    case SDLK_KP_2:
      return 'P';
    case SDLK_KP_4:
      return 'K';
    case SDLK_KP_6:
      return 'M';
    case SDLK_KP_7:
      return 'G';
    case SDLK_KP_1:
      return 'O';
    case SDLK_KP_9:
      return 'I';
    case SDLK_KP_3:
      return 'Q';
    case SDLK_KP_0:
      return 'R';
    case SDLK_KP_PERIOD:
      return 'S';
    default:
      return 0;
  }
}

// Decodes one UTF-8 character at text[at]; advances at past it. Malformed bytes decode as
// U+FFFD one byte at a time, so nothing after them is lost.
char32_t DecodeUtf8(const std::string& text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int continuation = 0;
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation = 3;
    codePoint = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  const size_t start = at;
  for (int i = 0; i < continuation; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      at = start;
      return 0xFFFD;
    }
    codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return codePoint;
}

void AppendCp437Key(char32_t codePoint, std::vector<std::string>& keys) {
  const int byte = Cp437FromCodePoint(codePoint);
  if (byte >= 0) keys.emplace_back(1, static_cast<char>(byte));
}

// A key as a terminal sends it, by a number or a final byte, and the scan code it stands for.
struct EscapeKey {
  int code;
  char scanCode;
};

// ESC [ N ~, the number saying which key (VT220 and xterm; 1 and 4 as some terminals send
// Home and End, 7 and 8 as rxvt does).
constexpr EscapeKey numberedKeys[] = {
    {1, 'G'},  {7, 'G'},  {2, 'R'},  {3, 'S'},  {4, 'O'},  {8, 'O'},
    {5, 'I'},  {6, 'Q'},  {11, ';'}, {12, '<'}, {13, '='}, {14, '>'},
    {15, '?'}, {17, '@'}, {18, 'A'}, {19, 'B'}, {20, 'C'}, {21, 'D'},
};

// ESC [ X or ESC O X, the final byte saying which key, whatever modifiers come before it.
constexpr EscapeKey finalByteKeys[] = {
    {'A', 'H'}, {'B', 'P'}, {'C', 'M'}, {'D', 'K'}, {'H', 'G'},
    {'F', 'O'}, {'P', ';'}, {'Q', '<'}, {'R', '='}, {'S', '>'},
};

template <size_t N>
std::string KeyIn(const EscapeKey (&table)[N], int code) {
  for (const EscapeKey& key : table) {
    if (key.code == code) return ExtendedKey(key.scanCode);
  }
  return "";
}

// The leading number of a sequence's parameters.
int KeyNumber(const std::string& parameters) {
  // Every key's number has two digits at most; a longer one stands for no key, and is not
  // added up past what an int holds.
  constexpr int noKeyNumber = 1000;
  int number = 0;
  for (char c : parameters) {
    if (c == ';') break;
    if (c >= '0' && c <= '9' && number < noKeyNumber) number = number * 10 + (c - '0');
  }
  return number;
}

// The key a terminal escape sequence stands for, "" for one the game has no key for.
std::string KeyFromEscapeSequence(char introducer, const std::string& parameters, char final) {
  if (final == '~') return KeyIn(numberedKeys, KeyNumber(parameters));
  // The Linux console sends F1 to F5 as ESC [ [ A to E.
  if (introducer == '[' && parameters == "[" && final >= 'A' && final <= 'E') {
    return ExtendedKey(static_cast<char>(';' + (final - 'A')));
  }
  return KeyIn(finalByteKeys, final);
}

// Nothing for a press that is no window key.
KeyDownMeaning WindowKeyMeaning(SDL_Keycode keycode, uint16_t modifiers) {
  KeyDownMeaning plain = KeyDownMeaning::Nothing;
  for (const WindowKey& windowKey : windowKeys) {
    for (const WindowKeyPress& press : windowKey.presses) {
      if (press.keycode != keycode) continue;
      if (press.modifier == KMOD_NONE) {
        plain = press.meaning;
      } else if ((modifiers & press.modifier) != 0) {
        return press.meaning;
      }
    }
  }
  return plain;
}

}  // namespace

KeyDownResult TranslateKeyDown(SDL_Keycode keycode, uint16_t modifiers) {
  const KeyDownMeaning windowMeaning = WindowKeyMeaning(keycode, modifiers);
  if (windowMeaning != KeyDownMeaning::Nothing) return {windowMeaning, ""};
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  switch (keycode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return {KeyDownMeaning::Key, "\r"};
    case SDLK_ESCAPE:
      return {KeyDownMeaning::Key, "\x1b"};
    case SDLK_BACKSPACE:
      return {KeyDownMeaning::Key, "\b"};
    case SDLK_TAB:
      return {KeyDownMeaning::Key, "\t"};
    default:
      break;
  }
  // Ctrl+Alt is AltGr on some layouts, which types text: leave that to text input.
  if (ctrl && !alt && keycode >= SDLK_a && keycode <= SDLK_z) {
    return {KeyDownMeaning::Key, std::string(1, static_cast<char>(keycode - SDLK_a + 1))};
  }
  const char scanCode = ScanCodeOf(keycode, (modifiers & KMOD_NUM) != 0);
  if (scanCode != 0) return {KeyDownMeaning::Key, ExtendedKey(scanCode)};
  return {};
}

int Cp437FromCodePoint(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint <= 0x7E) return static_cast<int>(codePoint);
  for (size_t i = 0; i < cp437UpperHalf.size(); ++i) {
    if (cp437UpperHalf[i] == codePoint) return static_cast<int>(0x80 + i);
  }
  return -1;
}

std::vector<std::string> KeysFromTextInput(const char* utf8) {
  std::vector<std::string> keys;
  const std::string text = utf8 != nullptr ? utf8 : "";
  size_t at = 0;
  while (at < text.size()) AppendCp437Key(DecodeUtf8(text, at), keys);
  return keys;
}

std::vector<std::string> KeysFromTerminalBytes(const std::string& bytes) {
  std::vector<std::string> keys;
  size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x1B) {
      const bool sequence = at + 2 < bytes.size() && (bytes[at + 1] == '[' || bytes[at + 1] == 'O');
      if (!sequence) {
        keys.emplace_back("\x1b");
        ++at;
        continue;
      }
      const char introducer = bytes[at + 1];
      size_t end = at + 2;
      // Parameter bytes, then one final byte; a Linux console F key adds one more '['.
      std::string parameters;
      if (introducer == '[' && bytes[end] == '[') parameters += bytes[end++];
      while (end < bytes.size() &&
             ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
        parameters += bytes[end++];
      }
      if (end >= bytes.size()) {
        at = end;  // a sequence cut short stands for no key
        continue;
      }
      const std::string key = KeyFromEscapeSequence(introducer, parameters, bytes[end]);
      if (!key.empty()) keys.push_back(key);
      at = end + 1;
    } else if (byte == 0x7F) {
      keys.emplace_back("\b");  // terminals send DEL for Backspace
      ++at;
    } else if (byte == '\n') {
      keys.emplace_back("\r");
      ++at;
    } else if (byte < 0x20) {
      keys.emplace_back(1, static_cast<char>(byte));
      ++at;
    } else {
      AppendCp437Key(DecodeUtf8(bytes, at), keys);
    }
  }
  return keys;
}
