// One register write to the FM chip, stamped with its time: what the hosts log, the
// recordings keep and the renderers play back.
#pragma once

#include <cstdint>

struct FmRegisterWrite {
  int64_t timeNs = 0;  // host time of the write, nanoseconds since program start
  uint8_t reg = 0;
  uint8_t value = 0;
};
