// bouncetron-font: compiles the hand-drawn glyph source into basefont.dat, dumps a glyph
// file back to source form, and renders a preview sheet of every text the game draws.
#include <cstdio>
#include <string>
#include <vector>

#include "build_settings.h"
#include "display/glyph_font.h"
#include "font_preview.h"
#include "font_source.h"
#include "glyph_file.h"
#include "writers/tool_files.h"

namespace {

// Turns the command line into a command, an input, an output and a scale, then hands them to
// Compile, Dump or Preview, whose result becomes the exit status. Faults in the arguments go
// through BadArguments, which adds the usage text, and failures of the work itself go through
// Fail. Messages and warnings go to standard error, which keeps standard output clear for the text
// that Dump may write there.
const char* usage =
    "usage: bouncetron-font compile SRC -o basefont.dat\n"
    "       bouncetron-font dump basefont.dat [-o SRC]\n"
    "       bouncetron-font preview basefont.dat -o sheet.png [--scale N]\n"
    "       bouncetron-font --help | --version\n"
    "\n"
    "compile  reads a 'size 9x9' font source and writes the 10,368-byte glyph file.\n"
    "dump     writes a glyph file back as font source (to standard output without -o).\n"
    "preview  draws every glyph on a grid and every screen text of the game, in its own\n"
    "         styles and palettes, into one PNG; --scale enlarges it (1 to 8, default 1).\n"
    "On an error no output file is written, and an output file is replaced only once it is\n"
    "whole. Exit status: 0 done, 1 error, 2 bad arguments (an output that is the input\n"
    "itself among them).\n";

// These are the exit statuses the usage text promises, so the two change together.
constexpr int exitError = 1;
constexpr int exitBadArguments = 2;

int BadArguments(const std::string& why) {
  std::fprintf(stderr, "bouncetron-font: %s\n%s", why.c_str(), usage);
  return exitBadArguments;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "bouncetron-font: %s\n", why.c_str());
  return exitError;
}

int Compile(const std::string& sourcePath, const std::string& outputPath) {
  FontSource font;
  std::string error;
  if (!ReadFontSourceFile(sourcePath, font, error)) return Fail(error);
  // The source parser also accepts 'size 8x8', so the size has to be checked again here before the
  // glyph file is built.
  if (font.glyphWidth != 9) return Fail(sourcePath + ": the glyph font must be 'size 9x9'");
  std::vector<std::string> warnings;
  std::vector<uint8_t> bytes = CompileGlyphFile(font, warnings);
  // Warnings do not stop the compile: the file is still written and the status is still 0.
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "bouncetron-font: %s:%s\n", sourcePath.c_str(), warning.c_str());
  }
  if (!WriteOutputFile(outputPath, bytes, error)) return Fail(error);
  return 0;
}

// Fails only when the file cannot be read. A wrong length just gives a warning, so callers must
// cope with fewer or more bytes than glyphFontBytes.
bool LoadGlyphBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  if (!ReadInputFile(path, bytes, error)) return false;
  if (bytes.size() != static_cast<size_t>(glyphFontBytes)) {
    std::fprintf(stderr, "bouncetron-font: warning: %s: %zu bytes, a glyph file has %d\n",
                 path.c_str(), bytes.size(), glyphFontBytes);
  }
  return true;
}

int Dump(const std::string& fontPath, const std::string& outputPath) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!LoadGlyphBytes(fontPath, bytes, error)) return Fail(error);
  std::string text = FormatFontSource(GlyphFileToSource(bytes), "dumped from " + fontPath);
  // An empty path means that no -o was given, and the text goes to standard output.
  if (outputPath.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!WriteOutputFile(outputPath, text, error)) return Fail(error);
  return 0;
}

int Preview(const std::string& fontPath, const std::string& outputPath, int scale) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!LoadGlyphBytes(fontPath, bytes, error)) return Fail(error);
  if (!WriteFontPreview(bytes, outputPath, scale, error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Both calls come before any argument is looked at, so they are in force for the help and
  // version output too.
  CheckStandardOutputAtExit("bouncetron-font");
  TakeFileSizeLimitAsWriteFailure();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("bouncetron-font %s\n", gameVersion);
    return 0;
  }
  if (args.empty()) return BadArguments("a command is needed");
  const std::string& command = args[0];
  // An unknown command is reported only after the loop, so a bad option after it is reported
  // first.
  const bool knownCommand = command == "compile" || command == "dump" || command == "preview";
  if (knownCommand && args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
    std::fputs(usage, stdout);
    return 0;
  }
  std::string input;
  std::string output;
  int scale = 1;
  for (size_t i = 1; i < args.size(); ++i) {
    // An -o at the very end has no value to take and falls through to the unknown option message,
    // as does --scale with a command other than preview. When -o is repeated, the last one counts.
    if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (args[i] == "--scale" && command == "preview" && i + 1 < args.size()) {
      const std::string& value = args[++i];
      // Exactly one digit is allowed, so '10', '08' and an empty value are refused, and
      // subtracting '0' is all the conversion needed: '3' gives 3.
      if (value.size() != 1 || value[0] < '1' || value[0] > '8') {
        return BadArguments("--scale takes a whole number from 1 to 8");
      }
      scale = value[0] - '0';
    } else if (!args[i].empty() && args[i][0] == '-') {
      return BadArguments("unknown option '" + args[i] + "'");
    } else if (input.empty()) {
      input = args[i];
    } else {
      return BadArguments("unexpected argument '" + args[i] + "'");
    }
  }
  if (!knownCommand) {
    return BadArguments("unknown command '" + command + "'");
  }
  if (input.empty()) return BadArguments(command + " needs an input file");
  std::string error;
  // This comes before any command runs, so an input named as its own output is never overwritten.
  // Without an output there is nothing to compare.
  if (!output.empty() && OutputIsAnInput(output, {input}, error)) return BadArguments(error);
  if (command == "compile") {
    if (output.empty()) return BadArguments("compile needs -o basefont.dat");
    return Compile(input, output);
  }
  // Dump is the one command that accepts an empty output, so it is handled before the check for
  // preview.
  if (command == "dump") return Dump(input, output);
  if (output.empty()) return BadArguments("preview needs -o sheet.png");
  return Preview(input, output, scale);
}
