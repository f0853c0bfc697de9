// Benchmarks of one rally frame (without the pacer's wait), the main menu's drawing, the
// sequencer on the busiest song, and each emulated chip rendering one second of sound.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/palette.h"
#include "fm/emulator.h"
#include "hosts/replay/replay_host.h"
#include "machine/screen.h"
#include "match/pacer.h"
#include "match/rally.h"
#include "match/serve.h"
#include "match/sprites.h"
#include "music/sequencer.h"
#include "music/song.h"
#include "shell/game_state.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace {

void NeverEnds() {}

// Called at the top of the game benchmarks, outside their timed loops. The library may run a
// benchmark function several times while it settles on an iteration count, so this setup can run
// more than once in a process. A failed chdir is only printed, and the run goes on.
void BeginHeadless() {
  ReplayBeginProgram(NeverEnds);
  if (chdir(BOUNCETRON_DATA_DIR) != 0) std::perror(BOUNCETRON_DATA_DIR);
}

void RallyFrameWithoutPacing(benchmark::State& state) {
  BeginHeadless();
  StartUp();
  gameSettings.mode = 1;
  gameSettings.gameSpeed = 0.0f;
  pacerState.calibrationCount = 54925;
  pacerState.tickSnapshot = 256.0f;
  LoadMatchPalette();
  ResetMatch();
  // Queued before Serve(), because the serve's wait takes a key.
  ReplayQueueKey("x");
  Serve();
  // The rally carries on from one iteration to the next, so the time is an average over changing
  // play, serves included.
  for (auto _ : state) {
    // A point ends in a serve, whose "Ready?" wait takes the queued key.
    if (ReplayPendingKeys() == 0) ReplayQueueKey("x");
    benchmark::DoNotOptimize(RallyFrame());
    // The replay host keeps the FM writes it receives; emptying the list each frame stops it
    // growing with the iteration count.
    ReplayClearFmWrites();
  }
}
BENCHMARK(RallyFrameWithoutPacing);

void MainMenuTexts(benchmark::State& state) {
  BeginHeadless();
  StartUp();
  for (auto _ : state) {
    DrawMainMenu();
    benchmark::DoNotOptimize(screen.pixels.data());
  }
}
BENCHMARK(MainMenuTexts)->Unit(benchmark::kMicrosecond);

void MusicTickOnSong(benchmark::State& state, const char* file) {
  BeginHeadless();
  if (LoadSong(file) != SongLoaded) {
    // SkipWithError only marks the run as failed and does not leave the function, hence the
    // return.
    state.SkipWithError("song not built");
    return;
  }
  for (auto _ : state) {
    MusicTick();
    // Moves the replay clock on 2 ms per tick, so the song advances by simulated time, however
    // fast the loop runs.
    ReplayAdvanceNanoseconds(2000000);
    // Bounds the recorded writes, yet clears rarely enough that the cost is spread over many
    // ticks.
    if (ReplayFmWrites().size() > 100000) ReplayClearFmWrites();
  }
}
BENCHMARK_CAPTURE(MusicTickOnSong, mking, "mking.zvr");
BENCHMARK_CAPTURE(MusicTickOnSong, sonata, "sonata.zvr");
BENCHMARK_CAPTURE(MusicTickOnSong, groovy, "groovy.zvr");

void EmulatorOneSecond(benchmark::State& state, FmCore core, bool sounding) {
  FmEmulator* chip = CreateFmEmulatorWithCore(core, fmSampleRate);
  // Nine voices sounding, so the emulation does its full work; or all of them keyed off
  // and faded, as in the waiting main menu.
  for (int channel = 0; channel < 9; ++channel) {
    // Operator offsets run in groups of three, 8 apart: channel 4 gives 1 + 8 = 9, so its operator
    // pair is written at 0x29 and 0x2C.
    const int op = channel % 3 + 8 * (channel / 3);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0x20 + op), 0x01);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0x23 + op), 0x01);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0x40 + op), 0x10);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0x43 + op), 0x00);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0x63 + op), 0xF0);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0x60 + op), 0xF0);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0x83 + op), 0x0F);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0x80 + op), 0x0F);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0xA0 + channel), 0x41);
    FmEmulatorWrite(chip, static_cast<uint8_t>(0xB0 + channel), 0x32);
  }
  // Two 16-bit samples per frame, for one second; every render overwrites the same buffer.
  std::vector<int16_t> frames(2 * fmSampleRate);
  if (!sounding) {
    for (int channel = 0; channel < 9; ++channel) {
      // The 0x32 written above without bit 0x20, the key-on bit; the pitch bits stay.
      FmEmulatorWrite(chip, static_cast<uint8_t>(0xB0 + channel), 0x12);
    }
    // Key-off only starts the release, so one untimed second lets it run out before measuring.
    FmEmulatorRender(chip, frames.data(), fmSampleRate);
  }
  for (auto _ : state) {
    FmEmulatorRender(chip, frames.data(), fmSampleRate);
    benchmark::DoNotOptimize(frames.data());
  }
  DestroyFmEmulator(chip);
  // Each iteration renders one second, so iterations per second of measured time is the speed
  // against real time: 50 iterations in 0.5 s give 100.
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(EmulatorOneSecond, nuked, FmCore::Nuked, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EmulatorOneSecond, mame, FmCore::Mame, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EmulatorOneSecond, nuked_at_rest, FmCore::Nuked, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EmulatorOneSecond, mame_at_rest, FmCore::Mame, false)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
