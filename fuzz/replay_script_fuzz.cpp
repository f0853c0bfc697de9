// Feeds arbitrary bytes to the replay script parser. A script it accepts holds only steps the
// headless host can run; one it refuses is refused with the line that is wrong.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/replay/replay_host.h"

namespace {

void Bad(const char* what, int line) {
  std::fprintf(stderr, "the parser gave %s (line %d)\n", what, line);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ReplayStep> steps;
  std::string error;
  if (!ParseReplayScript(text, steps, error)) {
    if (error.rfind("line ", 0) != 0) Bad("an error that names no line", 0);
    return 0;
  }
  int previousLine = 0;
  for (const ReplayStep& step : steps) {
    if (step.line < previousLine || step.line < 1) Bad("steps out of line order", step.line);
    previousLine = step.line;
    switch (step.kind) {
      case ReplayStepKind::Wait:
        if (step.waitNs < 0) Bad("a wait back in time", step.line);
        break;
      case ReplayStepKind::Key:
        if (step.key.empty() || step.key.size() > 2) Bad("a key the game never reads", step.line);
        break;
      case ReplayStepKind::Snap:
        if (step.path.empty()) Bad("a snap with no file", step.line);
        break;
    }
  }
  return 0;
}
