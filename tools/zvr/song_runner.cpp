// Song runs on the headless host: the game's LoadSong and MusicTick on a virtual clock.
#include "song_runner.h"

#include <algorithm>
#include <cmath>

#include "hosts/replay/replay_host.h"
#include "machine/clock.h"
#include "music/sequencer.h"
#include "music/song.h"

namespace {

constexpr uint8_t rhythmRegister = 0xBD;  // only AllKeysOff and the chip reset write it
// Calls run in one pass of a channel when idle calls are skipped: a few for each of at most
// 32767 rows (a command, a step, a key-on, the end of a hold and the release after it).
constexpr int64_t mostCallsOfAPass = 8 * 32767;

void BeginAt(int64_t firstCallNs, double startSeconds = 0.0) {
  ReplayOptions options;
  options.startSecondsSinceMidnight = startSeconds;
  options.costs = ReplayCosts{0, 0, 0, 0};
  options.echoTextToStdout = false;
  ReplayBegin(options, {});
  if (firstCallNs > 0) ReplayAdvanceNanoseconds(firstCallNs);
}

// The calls to pass over, from the call just run, before the first one whose clock reading
// reaches eventTime, with two to spare. The clock reads the whole hundredths of the day at
// startSeconds * 100 + elapsed / 1e7, as a float.
int64_t CallsBeforeClockReaches(float eventTime, double startSeconds, int64_t nowNs,
                                int64_t intervalNs) {
  double hundredth = std::ceil(static_cast<double>(eventTime) * 100.0) - 2.0;
  while (static_cast<float>(hundredth / 100.0) < eventTime) hundredth += 1.0;
  const double reachedNs = (hundredth - startSeconds * 100.0) * 1e7;
  const double calls = std::ceil((reachedNs - static_cast<double>(nowNs)) / intervalNs);
  return static_cast<int64_t>(calls) - 2;
}

struct ChannelRun {
  const std::string& path;
  size_t channel;  // from 0
  const std::vector<int16_t>& enabled;
  int64_t firstCallNs, intervalNs, limitNs;
  double startSeconds;
};

// Steps one channel of the song alone, its end command ending the run. While the channel
// holds and the clock has not reached the end of its hold, a call changes nothing at all,
// so with skipIdleCalls such calls are passed over, and calls a microsecond apart take no
// longer to measure than calls far apart. The clock is read after each skip: false when a
// skip went past the end of a hold, and the channel must be stepped again call by call.
bool StepChannelToEnd(const ChannelRun& run, bool skipIdleCalls, ChannelLoopEnd& end) {
  BeginAt(run.firstCallNs, run.startSeconds);
  LoadSong(run.path);
  for (size_t other = 0; other < run.enabled.size(); ++other) {
    currentSong.channels[other].enabled = other == run.channel ? run.enabled[other] : 0;
  }
  const SongChannel& channel = currentSong.channels[run.channel];
  end = ChannelLoopEnd{};
  end.channel = static_cast<int>(run.channel) + 1;
  int64_t calls = 0;
  for (int64_t now = run.firstCallNs; now <= run.limitNs && !end.reached; now += run.intervalNs) {
    // Skipping, a pass through the longest channel takes fewer calls than this; a channel
    // that has not met its end command by then goes round without one.
    if (skipIdleCalls && ++calls > mostCallsOfAPass) break;
    if (now > run.firstCallNs) ReplayAdvanceNanoseconds(run.intervalNs);
    ReplayClearFmWrites();
    MusicTick();
    for (const FmRegisterWrite& write : ReplayFmWrites()) {
      if (write.reg == rhythmRegister) {
        end.reached = true;
        end.endNs = now;
      }
    }
    if (!skipIdleCalls || end.reached || channel.holding != 1 || channel.released != 0 ||
        ClockSeconds() >= channel.eventTime) {
      continue;
    }
    const int64_t skipped =
        std::min(CallsBeforeClockReaches(channel.eventTime, run.startSeconds, now, run.intervalNs),
                 (run.limitNs - now) / run.intervalNs);
    if (skipped <= 0) continue;
    ReplayAdvanceNanoseconds(skipped * run.intervalNs);
    now += skipped * run.intervalNs;
    if (ClockSeconds() >= channel.eventTime) return false;
  }
  return true;
}

}  // namespace

const char* SongResultName(int16_t result) {
  switch (result) {
    case SongLoaded:
      return "SongLoaded";
    case SongMissing:
      return "SongMissing";
    case SongBadMagic:
      return "SongBadMagic";
    case SongTooNew:
      return "SongTooNew";
    case SongMalformed:
      return "SongMalformed";
  }
  return "SongUnknownResult";
}

int16_t BeginSongRun(const std::string& path, double startSeconds) {
  BeginAt(0, startSeconds);
  return LoadSong(path);
}

void RunSongCalls(int64_t calls, int64_t intervalNs, SongCallHandler onCall, void* context) {
  for (int64_t call = 1; call <= calls; ++call) {
    if (call > 1) ReplayAdvanceNanoseconds(intervalNs);
    ReplayClearFmWrites();
    MusicTick();
    onCall(call, ReplayFmWrites(), context);
  }
}

std::vector<FmRegisterWrite> SongRunWrites(const std::string& path, int64_t durationNs,
                                           int64_t intervalNs, double startSeconds,
                                           int16_t& loadResult, size_t* loadWrites) {
  loadResult = BeginSongRun(path, startSeconds);
  std::vector<FmRegisterWrite> writes = ReplayFmWrites();
  if (loadWrites != nullptr) *loadWrites = writes.size();
  const int64_t calls = durationNs / intervalNs + 1;
  RunSongCalls(
      calls, intervalNs,
      [](int64_t, const std::vector<FmRegisterWrite>& callWrites, void* context) {
        auto& all = *static_cast<std::vector<FmRegisterWrite>*>(context);
        all.insert(all.end(), callWrites.begin(), callWrites.end());
      },
      &writes);
  return writes;
}

std::vector<ChannelLoopEnd> MeasureLoopEnds(const std::string& path, int64_t firstCallNs,
                                            int64_t intervalNs, int64_t limitNs,
                                            double startSeconds) {
  std::vector<ChannelLoopEnd> ends;
  BeginAt(firstCallNs, startSeconds);
  if (LoadSong(path) != SongLoaded) return ends;
  std::vector<int16_t> enabled;
  for (const SongChannel& channel : currentSong.channels) enabled.push_back(channel.enabled);
  for (size_t c = 0; c < enabled.size(); ++c) {
    if (enabled[c] == 0) continue;
    ChannelLoopEnd end;
    const ChannelRun run{path, c, enabled, firstCallNs, intervalNs, limitNs, startSeconds};
    if (!StepChannelToEnd(run, true, end)) StepChannelToEnd(run, false, end);
    ends.push_back(end);
  }
  return ends;
}
