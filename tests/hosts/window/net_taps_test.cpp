// The game thread's taps for the network: a picture copied only when wanted and changed, and
// register writes kept in order in a bounded ring that says when it overflowed.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/window/net/fm_tap.h"
#include "hosts/window/net/picture_tap.h"

namespace {

TEST(NetTapsTest, APictureIsCopiedOnlyWhenWantedAndChanged) {
  ScreenModel model;
  model.pixels[7] = 3;
  model.changeCount = 10;
  NetPicture picture;
  OfferNetPicture(model);
  TakeNetPicture(picture);  // whatever an earlier test left
  WantNetPicture(true);
  OfferNetPicture(model);
  ASSERT_TRUE(TakeNetPicture(picture));
  EXPECT_EQ(picture.pixels[7], 3);
  EXPECT_FALSE(TakeNetPicture(picture));
  WantNetPicture(false);
  OfferNetPicture(model);
  EXPECT_FALSE(TakeNetPicture(picture)) << "unchanged, yet copied";
  model.pixels[7] = 4;
  ++model.changeCount;
  OfferNetPicture(model);
  ASSERT_TRUE(TakeNetPicture(picture));
  EXPECT_EQ(picture.pixels[7], 4);
  ++model.changeCount;
  OfferNetPicture(model);
  EXPECT_FALSE(TakeNetPicture(picture)) << "copied without being asked";
}

TEST(NetTapsTest, WritesComeInOrderAndAnOverflowIsToldNotWaitedFor) {
  StartFmTap();
  std::vector<FmRegisterWrite> writes;
  bool overflowed = false;
  TakeTappedFmWrites(writes, overflowed);
  for (int i = 0; i < 3; ++i) TapFmWrite(0xA0, static_cast<uint8_t>(i));
  TakeTappedFmWrites(writes, overflowed);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_FALSE(overflowed);
  EXPECT_EQ(writes[2].value, 2);
  EXPECT_LE(writes[0].timeNs, writes[2].timeNs);
  // Far more than the ring holds, with nobody taking them.
  for (int i = 0; i < 100'000; ++i) TapFmWrite(0xB0, static_cast<uint8_t>(i));
  TakeTappedFmWrites(writes, overflowed);
  EXPECT_TRUE(overflowed);
  EXPECT_LT(writes.size(), 100'000u);
  EXPECT_EQ(LatestFmValues()[0xB0], static_cast<uint8_t>(99'999));
  TakeTappedFmWrites(writes, overflowed);
  EXPECT_TRUE(writes.empty());
  EXPECT_FALSE(overflowed);
}

}  // namespace
