// The palette loads and the centre line's pulse, as the entries they leave behind.
#include "display/palette.h"

#include <gtest/gtest.h>

#include "display/display_fixture.h"
#include "shell/game_state.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { BeginGraphicsScreen(); }
};

TEST_F(PaletteTest, ColourRampsSetRedBlueAndMagentaAndNothingElse) {
  // A copy, not a reference, since the load changes the palette in place.
  const auto before = screen.palette;
  LoadColourRamps();
  // Each ramp climbs by one per entry up to 63, the top of a VGA colour component: red is the
  // entry itself from 1, blue is entry - 63 from 64, magenta is entry - 126 from 127. Entry 108 is
  // therefore blue 45. The cases sit at the ends of the ramps, where an off-by-one would show.
  const struct {
    int entry;
    Rgb rgb;
  } cases[] = {{1, {1, 0, 0}},    {63, {63, 0, 0}},   {64, {0, 0, 1}},
               {108, {0, 0, 45}}, {126, {0, 0, 63}},  {127, {1, 0, 1}},
               {128, {2, 0, 2}},  {184, {58, 0, 58}}, {189, {63, 0, 63}}};
  for (const auto& c : cases) EXPECT_EQ(screen.palette[c.entry], c.rgb) << c.entry;
  EXPECT_EQ(screen.palette[0], before[0]);
  for (int entry = 190; entry < 256; ++entry)
    EXPECT_EQ(screen.palette[entry], before[entry]) << entry;
}

TEST_F(PaletteTest, MatchPaletteIsTheDefaultWithGreyPaddlesAndARedBall) {
  // Ramps and odd colours are loaded first, so that any entry LoadMatchPalette failed to overwrite
  // would show up below.
  LoadColourRamps();
  SetPaletteEntry(254, 0, 0, 40);
  SetPaletteEntry(255, 63, 0, 0);
  LoadMatchPalette();
  for (int i = 1; i <= 10; ++i) {
    const auto grey = static_cast<uint8_t>(27 + 3 * i);
    EXPECT_EQ(screen.palette[i], (Rgb{grey, grey, grey})) << i;
  }
  for (int i = 200; i <= 207; ++i) {
    EXPECT_EQ(screen.palette[i], (Rgb{static_cast<uint8_t>(30 + 4 * (i - 200)), 0, 0})) << i;
  }
  const auto& standard = DefaultVgaPalette();
  for (int entry = 0; entry < 256; ++entry) {
    if ((entry >= 1 && entry <= 10) || (entry >= 200 && entry <= 207)) continue;
    EXPECT_EQ(screen.palette[entry], standard[entry]) << entry;
  }
  // Fixed values as well, because the loop above compares only with the program's own default
  // table.
  EXPECT_EQ(screen.palette[15], (Rgb{63, 63, 63}));
  EXPECT_EQ(screen.palette[254], (Rgb{0, 0, 0}));
}

// Each call writes the level and then steps it, so the first call shows the starting 0. The first
// rise peaks at call 64. After that each leg between 63 and 20 takes 43 calls: 107, 150, 193, 236.
TEST_F(PaletteTest, CentreLinePulseSwingsBetweenTwentyAndSixtyThree) {
  gameSettings.pulseLevel = 0;
  gameSettings.pulseRising = 1;
  std::vector<int> written;
  for (int i = 0; i < 240; ++i) {
    PulseCentreLine();
    EXPECT_EQ(screen.palette[254][0], 0);
    EXPECT_EQ(screen.palette[254][1], 0);
    written.push_back(screen.palette[254][2]);
  }
  const struct {
    int call;  // counted from 1, as a player would count the frames
    int blue;
  } cases[] = {{1, 0},    {2, 1},    {63, 62},  {64, 63},  {65, 62}, {107, 20},
               {108, 21}, {150, 63}, {151, 62}, {193, 20}, {236, 63}};
  for (const auto& c : cases) EXPECT_EQ(written[c.call - 1], c.blue) << "call " << c.call;
  // After the first rise it never leaves 20..63 and moves one step at a time.
  for (size_t i = 64; i < written.size(); ++i) {
    // Index 64 is call 65, the first after the peak. Earlier calls are left out because the first
    // rise starts below 20.
    EXPECT_GE(written[i], 20) << i;
    EXPECT_EQ(std::abs(written[i] - written[i - 1]), 1) << i;
  }
}

TEST_F(PaletteTest, PulseCarriesOnFromWhereTheLastMatchLeftIt) {
  gameSettings.pulseLevel = 30;
  // 2 means falling. The two calls write 30 and 29 and leave 28 stored for the next call.
  gameSettings.pulseRising = 2;
  PulseCentreLine();
  PulseCentreLine();
  EXPECT_EQ(screen.palette[254], (Rgb{0, 0, 29}));
  EXPECT_EQ(gameSettings.pulseLevel, 28);
  EXPECT_EQ(gameSettings.pulseRising, 2);
}

}  // namespace
