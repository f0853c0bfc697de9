// Where the fields the window's watchers read sit in the game's records, from the game's own
// headers: the screen model's pixels, the rally's frame count and the pacer's calibration
// count, as byte offsets on one line. Run by measure-window.sh.
#include <cstddef>
#include <cstdio>

#include "machine/screen.h"
#include "match/pacer.h"
#include "shell/game_state.h"

int main() {
  std::printf("%zu %zu %zu\n", offsetof(ScreenModel, pixels), offsetof(MatchState, frameCount),
              offsetof(PacerState, calibrationCount));
}
