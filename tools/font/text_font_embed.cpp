// bouncetron-textfont-embed: compiles the 8 x 8 text font source into a C++ table that the
// build links into the game, so plain text needs no data file at run time.
#include <cstdio>
#include <sstream>
#include <string>

#include "font_source.h"
#include "writers/tool_files.h"

namespace {

const char* usage =
    "usage: bouncetron-textfont-embed SRC -o OUT.cpp\n"
    "Writes the 8x8 font source SRC as textFont8x8[256][8]: one byte per row from the top,\n"
    "bit 7 the leftmost pixel. On an error nothing is written.\n";

// The table comes out with a row for each of the 256 codes: a glyph the source leaves out keeps
// its default empty pixels and gives eight 0x00 bytes, so the game can index by any byte value.
std::string EmbedText(const FontSource& font, const std::string& sourcePath) {
  std::ostringstream out;
  // Without a slash in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
  // name is kept.
  out << "// Compiled from " << sourcePath.substr(sourcePath.find_last_of('/') + 1)
      << " by bouncetron-textfont-embed; edit the source.\n"
      << "#include \"machine/text_font.h\"\n\n"
      << "const unsigned char textFont8x8[256][8] = {\n";
  // Room for "0x", two digits and the terminator; rowBits stays within 0xFF because only eight
  // columns are read.
  char number[8];
  for (int code = 0; code < fontSourceCodes; ++code) {
    out << "    {";
    for (int row = 0; row < 8; ++row) {
      unsigned rowBits = 0;
      for (int column = 0; column < 8; ++column) {
        // Column 0 lands in bit 7: the row "...##..." sets 0x10 and 0x08, written as 0x18.
        if (font.glyphs[code].pixels[row][column]) rowBits |= 0x80u >> column;
      }
      std::snprintf(number, sizeof number, "0x%02X", rowBits);
      out << number << (row < 7 ? ", " : "");
    }
    // A backslash at the end of a line comment would swallow the next line.
    std::string label = code == '\\' ? "backslash" : DefaultGlyphLabel(code);
    out << "},  // " << code << " " << label << "\n";
  }
  out << "};\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  CheckStandardOutputAtExit("bouncetron-textfont-embed");
  TakeFileSizeLimitAsWriteFailure();
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc != 4 || std::string(argv[2]) != "-o") {
    std::fputs(usage, stderr);
    return 2;
  }
  std::string sourcePath = argv[1];
  std::string outputPath = argv[3];
  FontSource font;
  std::string error;
  if (OutputIsAnInput(outputPath, {sourcePath}, error)) {
    std::fprintf(stderr, "bouncetron-textfont-embed: %s\n", error.c_str());
    return 2;
  }
  if (!ReadFontSourceFile(sourcePath, font, error)) {
    std::fprintf(stderr, "bouncetron-textfont-embed: %s\n", error.c_str());
    return 1;
  }
  // The parser accepts 9x9 sources too, and EmbedText would silently drop their ninth row and
  // column.
  if (font.glyphWidth != 8) {
    std::fprintf(stderr, "bouncetron-textfont-embed: %s: the text font must be 'size 8x8'\n",
                 sourcePath.c_str());
    return 1;
  }
  // The whole table is built in memory before the output is touched.
  if (!WriteOutputFile(outputPath, EmbedText(font, sourcePath), error)) {
    std::fprintf(stderr, "bouncetron-textfont-embed: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
