// The hand-over of the screen from the game thread to the display: a frame goes only when
// asked for and changed, a display looking for frames is never woken, a sleeping one is.
#include "hosts/window/display/frame_handover.h"

#include <gtest/gtest.h>

namespace {

int wakeCalls = 0;
void CountWake() {
  ++wakeCalls;
}

class FrameHandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wakeCalls = 0;
    SetFrameReadyHandler(CountWake);
    CancelFrameRequest();
    HandedFrame drained;
    TakeHandedFrame(drained);
    StopSleepingForFrames();
    // The hand-over remembers the last count it sent, across tests: start past it.
    static uint32_t unusedCount = 0;
    unusedCount += 1000000;
    model.changeCount = unusedCount;
    model.pixels.fill(0);
  }
  void TearDown() override { SetFrameReadyHandler(nullptr); }

  ScreenModel model;
  HandedFrame frame;
};

TEST_F(FrameHandoverTest, NothingIsCopiedUntilTheDisplayAsks) {
  ++model.changeCount;
  EXPECT_FALSE(OfferFrame(model));
  EXPECT_FALSE(TakeHandedFrame(frame));
}

TEST_F(FrameHandoverTest, ANewWindowGetsTheScreenEvenUnchanged) {
  WantNextFrame(true);
  model.pixels[5] = 7;
  model.palette[7] = {63, 0, 0};
  ASSERT_TRUE(OfferFrame(model));
  ASSERT_TRUE(TakeHandedFrame(frame));
  EXPECT_EQ(frame.pixels[5], 7);
  EXPECT_EQ(frame.palette[7][0], 63);
  // Forced once: the same screen is not sent again.
  WantNextFrame(false);
  EXPECT_FALSE(OfferFrame(model));
}

TEST_F(FrameHandoverTest, EachRequestGetsOneFrameOfTheLatestScreen) {
  WantNextFrame(true);
  ASSERT_TRUE(OfferFrame(model));
  WantNextFrame(false);
  EXPECT_FALSE(OfferFrame(model)) << "unchanged";
  model.pixels[0] = 1;
  ++model.changeCount;
  EXPECT_TRUE(OfferFrame(model));
  model.pixels[0] = 2;
  ++model.changeCount;
  EXPECT_FALSE(OfferFrame(model)) << "the display has not asked again";
  ASSERT_TRUE(TakeHandedFrame(frame));
  EXPECT_EQ(frame.pixels[0], 1);
  EXPECT_FALSE(TakeHandedFrame(frame)) << "taken once";
  WantNextFrame(false);
  ASSERT_TRUE(OfferFrame(model));
  ASSERT_TRUE(TakeHandedFrame(frame));
  EXPECT_EQ(frame.pixels[0], 2);
}

TEST_F(FrameHandoverTest, OnlyASleepingDisplayIsWoken) {
  WantNextFrame(true);
  ASSERT_TRUE(OfferFrame(model));
  EXPECT_EQ(wakeCalls, 0) << "a display looking for frames finds them itself";
  EXPECT_FALSE(SleepUntilFrameReady()) << "a frame is waiting: no sleep";
  ASSERT_TRUE(TakeHandedFrame(frame));

  WantNextFrame(false);
  ASSERT_TRUE(SleepUntilFrameReady());
  ++model.changeCount;
  ASSERT_TRUE(OfferFrame(model));
  EXPECT_EQ(wakeCalls, 1);
  StopSleepingForFrames();
  EXPECT_TRUE(TakeHandedFrame(frame));
}

TEST_F(FrameHandoverTest, AClosedWindowStopsTheRequests) {
  WantNextFrame(true);
  CancelFrameRequest();
  EXPECT_FALSE(OfferFrame(model));
}

}  // namespace
