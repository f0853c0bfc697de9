// What network play costs the host's game thread in a frame: the picture offer and the FM tap
// with no network play, with a stream going but no picture due, and with a picture copied.
// A copy serves the player and every watcher alike, so their number does not change it: a
// frame's cost with a stream is NotDue plus Copied's share at the pictures' rate (60 a second
// against the rally's 490 frames a second).
#include <benchmark/benchmark.h>

#include <vector>

#include "hosts/window/net/fm_tap.h"
#include "hosts/window/net/picture_tap.h"

namespace {

ScreenModel model;
// The register writes of a frame in a rally with the music playing, about two on average.
constexpr int writesPerFrame = 2;

void Frame() {
  ++model.changeCount;
  model.pixels[model.changeCount % screenBytes] = static_cast<uint8_t>(model.changeCount);
  OfferNetPicture(model);
  for (int i = 0; i < writesPerFrame; ++i) TapFmWrite(0xA0, static_cast<uint8_t>(i));
}

// The network thread's part, out of the timing: it takes what the taps handed over.
void DrainTaps() {
  static std::vector<FmRegisterWrite> writes;
  static NetPicture picture;
  bool overflowed = false;
  TakeTappedFmWrites(writes, overflowed);
  TakeNetPicture(picture);
}

void GameFrameTapsWithoutNetworkPlay(benchmark::State& state) {
  for (auto _ : state) Frame();
}
// First, while no tap has been started.
BENCHMARK(GameFrameTapsWithoutNetworkPlay);

void GameFrameTapsNoPictureDue(benchmark::State& state) {
  StartFmTap();
  int64_t frames = 0;
  for (auto _ : state) {
    Frame();
    if (++frames % 1024 == 0) {
      state.PauseTiming();
      DrainTaps();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(GameFrameTapsNoPictureDue);

void GameFrameTapsPictureCopied(benchmark::State& state) {
  StartFmTap();
  int64_t frames = 0;
  for (auto _ : state) {
    WantNetPicture(false);
    Frame();
    if (++frames % 1024 == 0) {
      state.PauseTiming();
      DrainTaps();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(GameFrameTapsPictureCopied);

}  // namespace
