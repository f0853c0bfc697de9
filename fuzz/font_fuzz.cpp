// Feeds arbitrary bytes to the font loader as basefont.dat, then draws texts in every style
// and step the game uses (and some it does not), on, over and off the edges of the screen.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/glyph_font.h"
#include "hosts/replay/replay_host.h"
#include "machine/screen.h"

namespace {
void NeverEnds() {}

std::filesystem::path scratchFolder;

// A long run starts many processes; each takes its scratch folder with it.
void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder, ignored);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The loader reads basefont.dat from the current folder. Paths given to the fuzzer must
  // therefore be absolute: a relative corpus would be looked for in here.
  static const bool inScratchFolder = [] {
    scratchFolder = std::filesystem::temp_directory_path() /
                    ("bouncetron-fuzz-font-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratchFolder);
    std::filesystem::current_path(scratchFolder);
    std::atexit(RemoveScratchFolder);
    return true;
  }();
  (void)inScratchFolder;
  std::FILE* out = std::fopen("basefont.dat", "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  ReplayOptions options;
  options.echoTextToStdout = false;
  options.onScriptEnd = NeverEnds;
  ReplayBegin(options, {});
  ReplayQueueKey("x");  // a font too short to use waits for a key before giving up
  glyphFont.fill(0);
  if (!LoadGlyphFont()) return 0;
  SetGraphicsMode();
  // Every code once from the top left; at the other places (over and past every edge) only
  // the codes whose blocks meet the ends of the file, which keeps a run fast enough to fuzz.
  std::string everyCode;
  for (int code = 0; code < 256; ++code) everyCode += static_cast<char>(code);
  const std::string fileEnds = {'\x00', '\x01', '\x02', 'A', '\x7f', '\x80', '\x81', '\xc8'};
  const int16_t edgePlaces[][2] = {{-65, 170}, {300, 190}, {-400, -50}, {10, 2}};
  for (int16_t style = 0; style <= 6; ++style) {
    const int16_t colour = style == 5 ? 128 : 0;
    for (int16_t step = 1; step <= 3; ++step) {
      DrawText(everyCode, 0, 0, step, step, style, colour);
      for (const auto& place : edgePlaces) {
        DrawText(fileEnds, place[0], place[1], step, step, style, colour);
      }
    }
  }
  return 0;
}
