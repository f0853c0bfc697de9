// What a key poll pays for the display: nothing due, a frame due but unchanged, a frame
// copied for a display that is looking for it, and one that must wake a sleeping display.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "hosts/window/display/frame_handover.h"

namespace {

ScreenModel model;

void NoFrameWanted(benchmark::State& state) {
  SetFrameReadyHandler(nullptr);
  CancelFrameRequest();
  for (auto _ : state) benchmark::DoNotOptimize(OfferFrame(model));
}
BENCHMARK(NoFrameWanted);

void FrameWantedButUnchanged(benchmark::State& state) {
  SetFrameReadyHandler(nullptr);
  WantNextFrame(true);
  OfferFrame(model);
  WantNextFrame(false);
  for (auto _ : state) benchmark::DoNotOptimize(OfferFrame(model));
  CancelFrameRequest();
}
BENCHMARK(FrameWantedButUnchanged);

void FrameCopied(benchmark::State& state) {
  SetFrameReadyHandler(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    WantNextFrame(false);
    ++model.changeCount;
    model.pixels[model.changeCount % screenBytes] = static_cast<uint8_t>(model.changeCount);
    state.ResumeTiming();
    benchmark::DoNotOptimize(OfferFrame(model));
  }
}
BENCHMARK(FrameCopied);

// The display side as the window host has it once frames stop for a while: asleep until
// a frame is signalled, then it takes the frame and asks for the next one.
std::atomic<int> frameSignal{0};
std::atomic<bool> stopDisplay{false};

void SignalSleepingDisplay() {
  frameSignal.store(1, std::memory_order_release);
  frameSignal.notify_one();
}

void FrameCopiedAndSleepingDisplayWoken(benchmark::State& state) {
  stopDisplay = false;
  std::thread display([] {
    static HandedFrame frame;
    while (!stopDisplay.load()) {
      WantNextFrame(false);
      if (SleepUntilFrameReady()) {
        frameSignal.wait(0);
        frameSignal.store(0);
      }
      StopSleepingForFrames();
      TakeHandedFrame(frame);
    }
  });
  SetFrameReadyHandler(SignalSleepingDisplay);
  for (auto _ : state) {
    state.PauseTiming();
    ++model.changeCount;
    // Long enough for the display to take the last frame and fall asleep again.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    state.ResumeTiming();
    benchmark::DoNotOptimize(OfferFrame(model));
  }
  stopDisplay = true;
  SignalSleepingDisplay();
  display.join();
  SetFrameReadyHandler(nullptr);
  CancelFrameRequest();
}
BENCHMARK(FrameCopiedAndSleepingDisplayWoken)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
