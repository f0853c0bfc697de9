// The shipped songs as the output path renders them: whatever lies below 20 Hz, under the
// range of hearing, is at least 30 dB under the song's own level.
#include <string>
#include <vector>

#include "fm/emulator.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "support/music_test_support.h"
#include "support/sound_measure.h"
#include "writers/fm_wav.h"

using namespace music_test;
using namespace sound_measure;

namespace {

constexpr int64_t callIntervalMs = 2;
constexpr int64_t longestLoopMs = 300'000;
constexpr uint8_t rhythmRegister = 0xBD;  // written only by AllKeysOff and the chip's reset

// One loop of a song, from its load to the rewind its end command makes, as heard.
std::vector<double> OneLoop(const std::string& song) {
  BeginQuietReplay();
  currentSong = Song{};
  EXPECT_EQ(LoadSong(std::string(BOUNCETRON_DATA_DIR) + "/" + song + ".zvr"), SongLoaded);
  const size_t loadWrites = ReplayFmWrites().size();
  int64_t elapsedMs = 0;
  for (; elapsedMs < longestLoopMs; elapsedMs += callIntervalMs) {
    const size_t before = ReplayFmWrites().size();
    MusicTick();
    const auto& writes = ReplayFmWrites();
    bool rewound = false;
    for (size_t i = std::max(before, loadWrites); i < writes.size(); ++i) {
      rewound = rewound || writes[i].reg == rhythmRegister;
    }
    if (rewound) break;
    AdvanceMs(callIntervalMs);
  }
  EXPECT_LT(elapsedMs, longestLoopMs) << song << " never reached its end";
  const auto path = TestFolder() / (song + ".wav");
  EXPECT_TRUE(RenderFmWritesToWav(ReplayFmWrites(), elapsedMs * 1'000'000, path.string()));
  std::vector<double> sound;
  for (int16_t s : ReadWavLeft(path)) sound.push_back(s / 32768.0);
  return sound;
}

class ShippedSong : public testing::TestWithParam<const char*> {};

TEST_P(ShippedSong, HoldsNoRumbleWithin30DecibelsOfItsLevel) {
  const std::vector<double> sound = OneLoop(GetParam());
  ASSERT_GT(sound.size(), static_cast<size_t>(10 * fmSampleRate));
  const double level = RmsDbfs(sound);
  const double below20Hz = BandBelowDbfs(sound, fmSampleRate, 20.0);
  EXPECT_LE(below20Hz, level - 30.0) << "the song at " << level << " dBFS";
}

INSTANTIATE_TEST_SUITE_P(Songs, ShippedSong, testing::Values("mking", "sonata", "groovy"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
