// The network's figures for measuring: with BOUNCETRON_NET_STATS=FILE, a line a second of what
// crossed the network, appended to FILE, for the measuring scripts to read.
#pragma once

#include <cstdint>
#include <string>

struct NetStats {
  const char* role = "host";  // host, guest or watcher
  uint64_t sentBytes = 0;
  uint64_t receivedBytes = 0;
  uint64_t pictures = 0;   // sent (host) or shown (guest)
  uint64_t dropped = 0;    // packets that failed to open or to decode
  uint64_t underruns = 0;  // guest: register writes that came after their place
  // guest: the age on the host's clock of the pictures presented in the last second, mean
  // and longest, and the clocks' offset it was told with; -1 when none was presented
  int64_t pictureAgeMs = -1;
  int64_t pictureAgeLongestMs = -1;
  int64_t clockOffsetMs = 0;
  uint32_t roundTripMs = 0;
  int peers = 0;
};

// Network thread, every turn: writes a line when a second has passed since the last one.
// Nothing at all happens unless the variable names a file. True when it is time for a line:
// the figures of a period are gathered again from then.
bool NetStatsDue(int64_t nowNs);
void ServeNetStats(const NetStats& stats, int64_t nowNs);
