// One channel of the sequencer modelled on a fixed call grid from clock 0, with the game's
// float arithmetic: at which call would the channel start the row not yet written?
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ChannelClock {
  int64_t intervalNs = 0;
  int64_t nextCallNs = 0;  // the call not yet run
  size_t row = 0;
  bool holding = false;
  bool released = false;
  bool commandHold = false;
  float duration = 0.0f;
  float eventTime = 0.0f;
};

// Runs calls over the channel's words until a call would start row words.size(), and returns
// that call's time; the clock stays there, so it goes on once more words are written. A
// channel that reaches its end command returns the time of the call that meets it.
int64_t RunToUnwrittenRow(ChannelClock& clock, const std::vector<int16_t>& words);
