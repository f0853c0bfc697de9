// bouncetron-icon: writes the game's icon, drawn by the game's own sprite code, as a PNG
// with a transparent background, SIDE pixels square.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/replay/replay_host.h"
#include "match/game_icon.h"
#include "writers/png_writer.h"

namespace {
const char* usage = "usage: bouncetron-icon SIDE OUT.png   (SIDE from 1 to 1024 pixels)\n";
}

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(usage, stdout);
    return 0;
  }
  char* end = nullptr;
  const long side = argc == 3 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc != 3 || end == argv[1] || *end != '\0' || side < 1 || side > 1024 ||
      std::string(argv[2]).rfind('-', 0) == 0) {
    std::fputs(usage, stderr);
    return 2;
  }
  const int sidePixels = static_cast<int>(side);
  // The game's drawing runs on the headless host, as in the other tools.
  ReplayOptions options;
  options.echoTextToStdout = false;
  ReplayBegin(options, {});
  std::string error;
  if (!WritePngWithAlpha(argv[2], sidePixels, sidePixels, DrawGameIcon(sidePixels), error)) {
    std::fprintf(stderr, "bouncetron-icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
