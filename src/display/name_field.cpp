// The name entry field: a row of underlines, typed letters echoed in the glyph font, and
// Backspace that clears the cell it steps back into.
#include "display/name_field.h"

#include "display/glyph_font.h"
#include "machine/keyboard.h"
#include "machine/screen.h"

namespace {

constexpr int cellWidth = 8;

}  // namespace

std::string ReadNameField(int16_t maxLength, int16_t x, int16_t y) {
  for (int i = 1; i <= maxLength; ++i) {
    DrawText("_", static_cast<int16_t>(x + cellWidth * i - 10), static_cast<int16_t>(y + 4), 1, 2,
             2, 7);
  }
  const int startX = x;
  int cursor = startX;
  std::string text;
  for (;;) {
    const std::string key = WaitForKey();
    if (key == backspaceKey) {
      if (!text.empty()) text.pop_back();
      if (cursor > startX) cursor -= cellWidth;
      FillBox(cursor, y, cursor + 8, y + 19, 0);
    } else if (key == " ") {
      // A space moves on whatever the length, so a name can end up longer than the field.
      cursor += cellWidth;
      text += ' ';
    } else if (key == enterKey || key == escapeKey) {
      return text;
    } else if (static_cast<int>(text.size()) < maxLength && key.size() == 1) {
      text += key;
      DrawText(key, static_cast<int16_t>(cursor), y, 1, 1, 5, 128);
      cursor += cellWidth;
    }
  }
}
