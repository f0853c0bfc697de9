// How old the host's pictures are when the guest presents them, on the host's clock: the
// guest learns how far its steady clock stands from the host's out of the pictures' stamps.
#pragma once

#include <cstdint>
#include <limits>

struct PictureAge {
  // local steady time minus the host's stamp, at the quickest picture seen: the clocks'
  // offset plus the quickest trip
  int64_t quickestNs = std::numeric_limits<int64_t>::max();
  uint32_t leastRoundTripMs = 0;  // 0 until measured
  int64_t periodSumNs = 0;        // the pictures presented since the last figures
  int64_t periodLongestNs = 0;
  int periodCount = 0;
};

// A picture stamped hostStampNs by the host's clock arrived at localNowNs.
void NotePictureArrival(PictureAge& age, int64_t hostStampNs, int64_t localNowNs);

// The link's round trip as measured now; the least is kept as the quickest trip there and back.
void NotePictureRoundTrip(PictureAge& age, uint32_t roundTripMs);

// Local steady time minus the host's: the quickest arrival less half the least round trip,
// which takes the trip out on a link as fast one way as the other. 0 until anything arrived.
int64_t HostClockOffsetNs(const PictureAge& age);

// The picture stamped hostStampNs was handed to the window at localNowNs.
void NotePicturePresented(PictureAge& age, int64_t hostStampNs, int64_t localNowNs);

// The mean and the longest age of the pictures presented since the last call, in
// milliseconds; -1 when none was. Starts the next period.
void TakePictureAges(PictureAge& age, int64_t& meanMs, int64_t& longestMs);
