// How old the host's pictures are when the guest presents them.
#include "hosts/window/net/picture_age.h"

#include <algorithm>

void NotePictureArrival(PictureAge& age, int64_t hostStampNs, int64_t localNowNs) {
  // The trip can only add to the clocks' offset, so the smallest difference lies nearest to it. It
  // is negative when the host's clock stands far enough ahead.
  age.quickestNs = std::min(age.quickestNs, localNowNs - hostStampNs);
}

void NotePictureRoundTrip(PictureAge& age, uint32_t roundTripMs) {
  if (roundTripMs == 0) return;
  if (age.leastRoundTripMs == 0 || roundTripMs < age.leastRoundTripMs) {
    age.leastRoundTripMs = roundTripMs;
  }
}

int64_t HostClockOffsetNs(const PictureAge& age) {
  if (age.quickestNs == std::numeric_limits<int64_t>::max()) return 0;
  // A quickest arrival of 5020 ms and a least round trip of 30 ms give 5020 - 15 = 5005 ms.
  return age.quickestNs - int64_t{age.leastRoundTripMs} * 1'000'000 / 2;
}

void NotePicturePresented(PictureAge& age, int64_t hostStampNs, int64_t localNowNs) {
  const int64_t ageNs = localNowNs - HostClockOffsetNs(age) - hostStampNs;
  age.periodSumNs += ageNs;
  // A period's first age replaces the reset 0 instead of being compared with it, or a negative age
  // would read as 0.
  age.periodLongestNs = age.periodCount == 0 ? ageNs : std::max(age.periodLongestNs, ageNs);
  ++age.periodCount;
}

void TakePictureAges(PictureAge& age, int64_t& meanMs, int64_t& longestMs) {
  meanMs = longestMs = -1;
  if (age.periodCount > 0) {
    meanMs = age.periodSumNs / age.periodCount / 1'000'000;
    longestMs = age.periodLongestNs / 1'000'000;
  }
  age.periodSumNs = age.periodLongestNs = 0;
  age.periodCount = 0;
}
