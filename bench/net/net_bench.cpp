// Benchmarks of the network play's costs per picture: the difference of two rally pictures a
// presenting interval apart, compressed and rebuilt, and sealing and opening a packet. The
// counters give the bytes a rally picture takes and what that makes at 60 pictures a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "display/palette.h"
#include "hosts/replay/replay_host.h"
#include "machine/screen.h"
#include "match/pacer.h"
#include "match/rally.h"
#include "match/serve.h"
#include "net/join_code.h"
#include "net/messages.h"
#include "net/picture_delta.h"
#include "net/session.h"
#include "shell/game_state.h"
#include "shell/program.h"

namespace {

void NeverEnds() {}

NetPicture FromScreen() {
  NetPicture picture;
  picture.pixels = screen.pixels;
  picture.palette = screen.palette;
  picture.graphics = screen.graphicsMode;
  return picture;
}

// Two pictures of a rally, framesApart rally frames apart (about 2 ms each at the game's
// usual speed, so 8 frames are one presenting interval at 60 Hz).
struct RallyPictures {
  NetPicture before, after;
};

RallyPictures TakeRallyPictures(int framesApart) {
  ReplayBeginProgram(NeverEnds);
  if (chdir(BOUNCETRON_DATA_DIR) != 0) std::perror(BOUNCETRON_DATA_DIR);
  StartUp();
  gameSettings.mode = 1;
  gameSettings.gameSpeed = 0.0f;
  pacerState.calibrationCount = 54925;
  pacerState.tickSnapshot = 256.0f;
  LoadMatchPalette();
  ResetMatch();
  ReplayQueueKey("x");
  Serve();
  for (int i = 0; i < 40; ++i) RallyFrame();  // well into the rally
  RallyPictures pictures;
  pictures.before = FromScreen();
  for (int i = 0; i < framesApart; ++i) RallyFrame();
  pictures.after = FromScreen();
  ReplayClearFmWrites();
  return pictures;
}

void RallyPictureDifference(benchmark::State& state) {
  const RallyPictures pictures = TakeRallyPictures(static_cast<int>(state.range(0)));
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    EncodePictureDelta(&pictures.before, pictures.after, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["kbit/s at 60 Hz"] = static_cast<double>(bytes.size()) * 8 * 60 / 1000;
}
BENCHMARK(RallyPictureDifference)->Arg(8)->Unit(benchmark::kMicrosecond);

void WholePicture(benchmark::State& state) {
  const RallyPictures pictures = TakeRallyPictures(0);
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    EncodePictureDelta(nullptr, pictures.after, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(WholePicture)->Unit(benchmark::kMicrosecond);

void RebuildRallyPicture(benchmark::State& state) {
  const RallyPictures pictures = TakeRallyPictures(8);
  std::vector<uint8_t> bytes;
  EncodePictureDelta(&pictures.before, pictures.after, bytes);
  NetPicture out;
  for (auto _ : state) {
    if (!DecodePictureDelta(&pictures.before, bytes, out)) state.SkipWithError("did not decode");
    benchmark::DoNotOptimize(out.pixels.data());
  }
}
BENCHMARK(RebuildRallyPicture)->Unit(benchmark::kMicrosecond);

void SealAndOpen(benchmark::State& state) {
  const NetHostCodes codes = {MakeJoinCode(), MakeJoinCode()};
  NetGuestHandshake pending;
  std::vector<uint8_t> hello, welcome, sealed, plain;
  NetSession host, guest;
  MakeNetHello(codes.player, pending, hello);
  AnswerNetHello(codes, hello, welcome, host);
  FinishNetHandshake(pending, welcome, guest);
  const std::vector<uint8_t> packet(static_cast<size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    SealNetPacket(host, NetChannel::Picture, packet, sealed);
    if (!OpenNetPacket(guest, NetChannel::Picture, sealed, plain))
      state.SkipWithError("did not open");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(SealAndOpen)->Arg(64)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
