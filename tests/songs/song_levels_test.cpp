// The shipped songs' loudness as bouncetron-zvr renders them: over one whole loop each sits
// within a band around one level, so switching songs never jumps, and none of them clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "support/zvr_tool.h"

namespace {

// Every song's RMS over one loop, in dB below full scale, and how far it may stray.
constexpr double songLevelTargetDbfs = -18.0;
constexpr double songLevelToleranceDb = 1.5;
// Room left above the loudest sample.
constexpr double songPeakCeilingDbfs = -1.0;

// The loop of a pass stepped every 2 ms from midnight: up to the call after the earliest
// channel meets its end command.
double LoopSeconds(const std::string& song) {
  const ToolRun sync =
      RunZvr({"sync", song, "--interval", "0.002", "--start", "0", "--loops", "1"});
  std::istringstream lines(sync.out);
  double earliest = 0.0;
  for (std::string line; std::getline(lines, line);) {
    double endSeconds = 0.0;
    int channel = 0;
    if (std::sscanf(line.c_str(), "  channel %d ends at %lf s", &channel, &endSeconds) == 2 &&
        (earliest == 0.0 || endSeconds < earliest)) {
      earliest = endSeconds;
    }
  }
  return earliest > 0.0 ? earliest + 0.002 : 0.0;
}

double Dbfs(double level) {
  return 20.0 * std::log10(level / 32768.0);
}

class SongLevel : public testing::TestWithParam<std::string> {};

TEST_P(SongLevel, OneLoopSitsAtTheSongsLevelWithRoomAboveItsPeak) {
  const std::string song = std::string(BOUNCETRON_DATA_DIR) + "/" + GetParam() + ".zvr";
  const double loopSeconds = LoopSeconds(song);
  ASSERT_GT(loopSeconds, 10.0) << song << " does not loop";
  ToolFolder folder;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.6f", loopSeconds);
  const ToolRun render = RunZvr({"render", song, "-o", folder / "loop.wav", "--seconds", seconds});
  ASSERT_EQ(render.status, 0) << render.err;
  const std::vector<int16_t> samples = WavSamples(folder / "loop.wav");
  ASSERT_GT(samples.size(), static_cast<size_t>(2 * 44100 * (loopSeconds - 1.0)));
  double sumOfSquares = 0.0;
  int peak = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    const double mono = (samples[i] + samples[i + 1]) / 2.0;
    sumOfSquares += mono * mono;
    peak = std::max(
        {peak, std::abs(static_cast<int>(samples[i])), std::abs(static_cast<int>(samples[i + 1]))});
  }
  const double rmsDbfs = Dbfs(std::sqrt(sumOfSquares / (samples.size() / 2.0)));
  EXPECT_NEAR(rmsDbfs, songLevelTargetDbfs, songLevelToleranceDb) << "peak " << Dbfs(peak);
  EXPECT_LE(Dbfs(peak), songPeakCeilingDbfs) << "RMS " << rmsDbfs;
}

std::vector<std::string> SongNames() {
  std::vector<std::string> names;
  for (const auto& source : ShippedSongSources()) names.push_back(source.stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Shipped, SongLevel, testing::ValuesIn(SongNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SongLevel);

}  // namespace
