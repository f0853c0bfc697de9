// What the window's pause and recording cost the game thread: the checks every key poll now
// makes, a whole key poll of the window host, and a register write with no recording going
// and with one going.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hosts/window/player/game_pause.h"
#include "hosts/window/player/recording.h"
#include "machine/host.h"

namespace {

void PauseAndRecordingChecksAtAKeyPoll(benchmark::State& state) {
  for (auto _ : state) {
    HoldGameWhilePaused(ServeRecordingRequests);
    ServeRecordingRequests();
  }
}
BENCHMARK(PauseAndRecordingChecksAtAKeyPoll);

void KeyPollWithNoKeyQueued(benchmark::State& state) {
  // On the graphics screen, as in every loop of the game, so the terminal is left alone.
  HostSetGraphicsMode(true);
  std::string key;
  for (auto _ : state) benchmark::DoNotOptimize(HostTakeKey(key));
}
BENCHMARK(KeyPollWithNoKeyQueued);

void RegisterWriteNotRecorded(benchmark::State& state) {
  uint8_t value = 0;
  for (auto _ : state) RecordFmWrite(0xA0, ++value);
}
BENCHMARK(RegisterWriteNotRecorded);

void RegisterWriteRecorded(benchmark::State& state) {
  // The recording's files go to a scratch home, removed afterwards.
  const char* scratch = std::getenv("TMPDIR");
  std::string homeFolder = std::string(scratch != nullptr && *scratch != '\0' ? scratch : "/tmp") +
                           "/bouncetron-bench-XXXXXX";
  const char* home = mkdtemp(homeFolder.data());
  if (home == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  setenv("HOME", home, 1);
  setenv("XDG_CONFIG_HOME", home, 1);
  ToggleRecording();
  ServeRecordingRequests();
  uint8_t value = 0;
  for (auto _ : state) RecordFmWrite(0xA0, ++value);
  ToggleRecording();
  ServeRecordingRequests();
  FinishRecordings();
  std::system((std::string("rm -rf '") + home + "'").c_str());
}
// A recording's writes pile up in memory until the writer takes them: a bounded run.
BENCHMARK(RegisterWriteRecorded)->Iterations(200000);

}  // namespace
