// The guest's picture age: the clocks' offset learnt from the quickest picture and the least
// round trip, so the age is told on the host's clock whatever the guest's clock reads.
#include "hosts/window/net/picture_age.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t ms = 1'000'000;

struct AgeCase {
  const char* name;
  int64_t guestAheadNs;  // the guest's clock minus the host's
  int64_t oneWayNs;      // the quickest trip each way
};

TEST(PictureAgeTest, TellsTheAgeOnTheHostsClock) {
  const AgeCase cases[] = {
      {"one clock, loopback", 0, 1 * ms},
      {"one clock, delayed link", 0, 30 * ms},
      {"guest clock far ahead", 5'000'000 * ms, 30 * ms},
      {"guest clock behind", -7 * ms, 30 * ms},
  };
  for (const AgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PictureAge age;
    const int64_t hostStart = 2'000'000 * ms;
    NotePictureRoundTrip(age, static_cast<uint32_t>(2 * c.oneWayNs / ms));
    NotePictureRoundTrip(age, static_cast<uint32_t>(3 * c.oneWayNs / ms));  // a slower turn
    // pictures copied every 16 ms, the first the quickest, the others 12 ms later on the way
    for (int i = 0; i < 4; ++i) {
      const int64_t stamp = hostStart + i * 16 * ms;
      const int64_t arrived = stamp + c.guestAheadNs + c.oneWayNs + (i == 0 ? 0 : 12 * ms);
      NotePictureArrival(age, stamp, arrived);
      NotePicturePresented(age, stamp, arrived + 2 * ms);
    }
    EXPECT_EQ(HostClockOffsetNs(age), c.guestAheadNs);
    int64_t meanMs = 0, longestMs = 0;
    TakePictureAges(age, meanMs, longestMs);
    EXPECT_EQ(meanMs, (4 * (c.oneWayNs + 2 * ms) + 3 * 12 * ms) / 4 / ms);
    EXPECT_EQ(longestMs, (c.oneWayNs + 14 * ms) / ms);
    TakePictureAges(age, meanMs, longestMs);
    EXPECT_EQ(meanMs, -1) << "a period with no picture has no age";
    EXPECT_EQ(longestMs, -1);
  }
}

}  // namespace
