// The sequencer's rules for one channel, as MusicTick applies them, timed on a call grid.
#include "channel_clock.h"

#include <cmath>

#include "song_compiler.h"

namespace {

// ClockSeconds of the headless host started at midnight: whole hundredths as a float.
float ClockAt(int64_t ns) {
  // A hundredth is 1e7 ns, so on a 5 ms grid two calls share a reading: those at 10000000 and
  // 15000000 ns both read 0.01.
  const double hundredths = std::floor(static_cast<double>(ns) / 1e7);
  return static_cast<float>(hundredths / 100.0);
}

}  // namespace

int64_t RunToUnwrittenRow(ChannelClock& clock, const std::vector<int16_t>& words) {
  const auto word = [&](size_t row) -> int16_t { return row < words.size() ? words[row] : 0; };
  for (;;) {
    // A released hold moves on a row at its next call, so that call starts row + 1. A hold still
    // running keeps its row and has to be run to its end first, even with nothing written below
    // it.
    const bool startsNextRow = clock.released ? clock.row + 1 >= words.size()
                                              : !clock.holding && clock.row >= words.size();
    if (startsNextRow) return clock.nextCallNs;
    const float now = ClockAt(clock.nextCallNs);
    if (clock.released) {
      clock.eventTime = now + clock.duration;
      ++clock.row;
      clock.released = false;
      clock.holding = false;
    }
    const int16_t current = word(clock.row);
    if (!clock.holding && current != 0) {
      clock.eventTime = now + clock.duration;
      const int16_t argument = word(clock.row + 1);
      if (current == holdCommand) {
        // The row stays on the command word while the hold runs. An argument of 50 read at 1.00
        // ends it at the first call that reads 1.50 or later; the release steps onto the argument,
        // and the next call steps past it.
        clock.holding = true;
        clock.eventTime = now + static_cast<float>(argument) / 100.0f;
        clock.commandHold = true;
      } else if (current == lengthCommand) {
        clock.duration = static_cast<float>(argument) / 100.0f;
        ++clock.row;
      } else if (current == blockCommand || current == waveformCommand) {
        ++clock.row;
      } else if (current == endCommand) {
        return clock.nextCallNs;
      }
    }
    if (clock.holding && now >= clock.eventTime) {
      clock.released = true;
      if (clock.commandHold) {
        ++clock.row;
        clock.commandHold = false;
      }
    }
    const int16_t after = word(clock.row);
    // The row may be a command's argument here; the command word above it keeps it from being held
    // like a note.
    if (clock.row >= 2 && after != 0 && word(clock.row - 1) < firstCommandWord && !clock.holding) {
      clock.holding = true;
    }
    if (!clock.holding) ++clock.row;
    clock.nextCallNs += clock.intervalNs;
  }
}
