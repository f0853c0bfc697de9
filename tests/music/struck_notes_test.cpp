// The songs that strike every voice again on each beat, played by the game's sequencer and
// heard on each core: between 5 and 16 kHz a note boundary is no more than a few dB above
// the middle of the notes, so no tick marks the beat.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "fm/emulator.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "support/music_test_support.h"
#include "support/sound_measure.h"

using namespace music_test;
using namespace sound_measure;

namespace {

constexpr int64_t callIntervalMs = 2;
constexpr int64_t phraseMs = 30'000;
constexpr int renderRate = fmSampleRate;
constexpr double bandLowHz = 5000.0;
constexpr double bandHighHz = 16000.0;
// How far a boundary may rise above the notes' middles before it is heard as a tick.
constexpr double tickCeilingDb = 3.0;
// Notes shorter than this have no middle clear of their two boundaries.
constexpr int64_t shortestNoteMs = 30;
constexpr uint8_t firstKeyRegister = 0xB0, lastKeyRegister = 0xB8;
constexpr uint8_t keyOnBit = 0x20;

struct Phrase {
  std::vector<FmRegisterWrite> writes;
  std::vector<int64_t> strikeFrames;  // frames at which some voice is keyed on afresh
};

int64_t FrameOf(int64_t timeNs) {
  return timeNs * renderRate / 1'000'000'000;
}

// The opening of a song as the game steps it, and where its notes are struck.
Phrase Play(const std::string& song) {
  BeginQuietReplay();
  currentSong = Song{};
  EXPECT_EQ(LoadSong(std::string(BOUNCETRON_DATA_DIR) + "/" + song + ".zvr"), SongLoaded);
  for (int64_t ms = 0; ms < phraseMs; ms += callIntervalMs) {
    MusicTick();
    AdvanceMs(callIntervalMs);
  }
  Phrase phrase{ReplayFmWrites(), {}};
  uint8_t keys[lastKeyRegister - firstKeyRegister + 1] = {};
  for (const FmRegisterWrite& w : phrase.writes) {
    if (w.reg < firstKeyRegister || w.reg > lastKeyRegister) continue;
    uint8_t& key = keys[w.reg - firstKeyRegister];
    const int64_t frame = FrameOf(w.timeNs);
    // Voices struck together within a millisecond make one boundary.
    if ((w.value & keyOnBit) && !(key & keyOnBit) &&
        (phrase.strikeFrames.empty() || frame - phrase.strikeFrames.back() > renderRate / 1000)) {
      phrase.strikeFrames.push_back(frame);
    }
    key = w.value;
  }
  return phrase;
}

// The writes on one core, each heard on its own frame: a write reaches the output the
// converter's latency after it is made, so the render starts that many frames early.
std::vector<double> Render(FmCore core, const std::vector<FmRegisterWrite>& writes) {
  FmEmulator* chip = CreateFmEmulatorWithCore(core, renderRate);
  const int64_t latency = FmEmulatorLatencyFrames(chip);
  const int64_t totalFrames = FrameOf(phraseMs * 1'000'000) + latency;
  std::vector<int16_t> stereo(2 * totalFrames);
  int64_t rendered = 0;
  for (const FmRegisterWrite& w : writes) {
    const int64_t madeAt = std::min(FrameOf(w.timeNs), totalFrames);
    FmEmulatorRender(chip, stereo.data() + 2 * rendered, static_cast<int>(madeAt - rendered));
    rendered = madeAt;
    FmEmulatorWrite(chip, w.reg, w.value);
  }
  FmEmulatorRender(chip, stereo.data() + 2 * rendered, static_cast<int>(totalFrames - rendered));
  DestroyFmEmulator(chip);
  std::vector<double> left = LeftChannel(stereo);
  left.erase(left.begin(), left.begin() + latency);
  return left;
}

double Power(const std::vector<double>& s, int64_t from, int64_t to) {
  double sum = 0.0;
  for (int64_t i = from; i < to; ++i) sum += s[i] * s[i];
  return sum / static_cast<double>(to - from);
}

class StruckNotes : public testing::TestWithParam<std::tuple<FmCore, std::string>> {};

TEST_P(StruckNotes, LeaveNoTickAtTheBoundary) {
  const auto [core, song] = GetParam();
  const Phrase phrase = Play(song);
  const std::vector<double> band =
      BandBetween(Render(core, phrase.writes), renderRate, bandLowHz, bandHighHz);
  const int64_t ms = renderRate / 1000;
  double atBoundaries = 0.0, inMiddles = 0.0;
  int boundaries = 0;
  for (size_t i = 1; i + 1 < phrase.strikeFrames.size(); ++i) {
    const int64_t at = phrase.strikeFrames[i], next = phrase.strikeFrames[i + 1];
    if (next - at < shortestNoteMs * ms) continue;
    // The key-off a call or two before the strike belongs to the boundary too.
    atBoundaries += Power(band, at - 2 * ms, at + 8 * ms);
    inMiddles += Power(band, (at + next) / 2 - 5 * ms, (at + next) / 2 + 5 * ms);
    ++boundaries;
  }
  ASSERT_GT(boundaries, 20) << song << " strikes too few notes to judge";
  const double riseDb = 10.0 * std::log10(atBoundaries / inMiddles);
  EXPECT_LE(riseDb, tickCeilingDb) << song << " over " << boundaries << " boundaries";
}

INSTANTIATE_TEST_SUITE_P(Songs, StruckNotes,
                         testing::Combine(testing::Values(FmCore::Nuked, FmCore::Mame),
                                          testing::Values(std::string("mking"),
                                                          std::string("sonata"))),
                         [](const auto& info) {
                           return std::string(FmCoreName(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param);
                         });

}  // namespace
