// The F1 help's lines, from the window keys' table.
#include "hosts/window/input/key_help.h"

#include <algorithm>

#include "hosts/window/input/key_bindings.h"

namespace {

constexpr size_t keyColumnWidth = 11;

// Breaks text at spaces into pieces of at most width characters (a longer word is cut).
std::vector<std::string> Wrap(const std::string& text, size_t width) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    if (text.size() - at <= width) {
      pieces.push_back(text.substr(at));
      break;
    }
    size_t cut = text.rfind(' ', at + width);
    if (cut == std::string::npos || cut <= at) cut = at + width;
    pieces.push_back(text.substr(at, cut - at));
    at = cut < text.size() && text[cut] == ' ' ? cut + 1 : cut;
  }
  return pieces;
}

}  // namespace

std::string WindowKeyShownAs(const WindowKey& windowKey) {
  // A line stands for one meaning or, as F9 and F10, for several apart by commas.
  std::vector<KeyDownMeaning> meanings;
  bool moved = false;
  for (const WindowKeyPress& press : windowKey.presses) {
    if (press.keycode == SDLK_UNKNOWN) continue;
    if (std::find(meanings.begin(), meanings.end(), press.meaning) != meanings.end()) continue;
    meanings.push_back(press.meaning);
    moved = moved || !MovedKeysShownAs(press.meaning).empty();
  }
  if (!moved) return windowKey.keysShown;
  std::string shown;
  for (KeyDownMeaning meaning : meanings) {
    std::string keys = MovedKeysShownAs(meaning);
    if (keys.empty()) {
      for (const WindowKeyPress& press : windowKey.presses) {
        if (press.meaning != meaning || press.keycode == SDLK_UNKNOWN) continue;
        keys = press.name;
        break;
      }
    }
    shown += (shown.empty() ? "" : "; ") + keys;
  }
  return shown;
}

std::vector<std::string> WindowKeyHelpLines(int maxCharacters) {
  const size_t width = static_cast<size_t>(std::max(maxCharacters, 1));
  std::vector<std::string> lines;
  for (const std::string& piece : Wrap("The window's keys (F1 or Escape hides them):", width)) {
    lines.push_back(piece);
  }
  lines.emplace_back();
  // The keys' column narrows when the picture is too narrow for it and some text beside it.
  const size_t column = std::min(keyColumnWidth + 2, width / 3);
  for (const WindowKey& windowKey : windowKeys) {
    std::string keys = WindowKeyShownAs(windowKey);
    if (keys.size() + 1 > column) {
      lines.push_back(keys);
      keys.clear();
    }
    keys.resize(column, ' ');
    const std::vector<std::string> pieces =
        Wrap(windowKey.whatItDoes, width > column ? width - column : 1);
    for (size_t i = 0; i < pieces.size(); ++i) {
      lines.push_back((i == 0 ? keys : std::string(column, ' ')) + pieces[i]);
    }
  }
  return lines;
}
