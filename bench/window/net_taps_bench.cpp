// What network play and match recordings cost the game thread: offering the screen to the
// stream with nothing wanted and with a picture copied, and tapping one register write with
// no stream going and with one taking them.
#include <benchmark/benchmark.h>

#include <vector>

#include "hosts/window/net/fm_tap.h"
#include "hosts/window/net/picture_tap.h"

namespace {

ScreenModel model;

void NetPictureNotWanted(benchmark::State& state) {
  NetPicture taken;
  TakeNetPicture(taken);
  for (auto _ : state) OfferNetPicture(model);
}
BENCHMARK(NetPictureNotWanted);

// Once a frame for a guest, watchers or a recording: every one shares the one copy.
void NetPictureCopied(benchmark::State& state) {
  NetPicture taken;
  for (auto _ : state) {
    ++model.changeCount;
    WantNetPicture(false);
    OfferNetPicture(model);
    state.PauseTiming();
    TakeNetPicture(taken);
    state.ResumeTiming();
  }
}
BENCHMARK(NetPictureCopied);

void FmWriteNoStream(benchmark::State& state) {
  uint8_t value = 0;
  for (auto _ : state) TapFmWrite(0xA0, ++value);
}
BENCHMARK(FmWriteNoStream);

void FmWriteTapped(benchmark::State& state) {
  StartFmTap();
  std::vector<FmRegisterWrite> writes;
  bool overflowed = false;
  uint8_t value = 0;
  for (auto _ : state) {
    TapFmWrite(0xA0, ++value);
    if (value == 0) {
      state.PauseTiming();
      TakeTappedFmWrites(writes, overflowed);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(FmWriteTapped);

}  // namespace
