// Feeds arbitrary bytes to the font source parser, the one the font tool and the build's text
// font embedder share. Whatever it accepts must come back the same when written out as a
// source and read again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "font_source.h"

namespace {

void Differ(const char* what, int code) {
  std::fprintf(stderr, "the written source reads back with another %s (code %d)\n", what, code);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  FontSource font;
  std::string error;
  if (!ParseFontSource(text, "fuzz.txt", font, error)) {
    if (error.rfind("fuzz.txt:", 0) != 0) Differ("error that names no file", -1);
    return 0;
  }
  FontSource again;
  if (!ParseFontSource(FormatFontSource(font, "written again"), "again.txt", again, error)) {
    std::fprintf(stderr, "the written source does not read back: %s\n", error.c_str());
    std::abort();
  }
  if (again.glyphWidth != font.glyphWidth || again.glyphHeight != font.glyphHeight) {
    Differ("size", -1);
  }
  for (int code = 0; code < fontSourceCodes; ++code) {
    const FontSourceGlyph& first = font.glyphs[code];
    const FontSourceGlyph& second = again.glyphs[code];
    if (first.given != second.given) Differ("set of glyphs", code);
    if (first.pixels != second.pixels) Differ("picture", code);
    // A glyph without a label is written with its code's own.
    if (!first.label.empty() && first.label != second.label) Differ("label", code);
  }
  return 0;
}
