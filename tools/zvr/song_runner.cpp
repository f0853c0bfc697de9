// Song runs on the headless host: the game's LoadSong and MusicTick on a virtual clock.
#include "song_runner.h"

#include "music/sequencer.h"
#include "music/song.h"
#include "platform/replay/replay_host.h"

namespace {

constexpr uint8_t rhythmRegister = 0xBD;  // only AllKeysOff and the chip reset write it

void BeginAt(int64_t firstCallNs, double startSeconds = 0.0) {
  ReplayOptions options;
  options.startSecondsSinceMidnight = startSeconds;
  options.costs = ReplayCosts{0, 0, 0, 0};
  options.echoTextToStdout = false;
  ReplayBegin(options, {});
  if (firstCallNs > 0) ReplayAdvanceNanoseconds(firstCallNs);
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

int16_t BeginSongRun(const std::string& path) {
  BeginAt(0);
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
                                           int64_t intervalNs, int16_t& loadResult) {
  loadResult = BeginSongRun(path);
  std::vector<FmRegisterWrite> writes = ReplayFmWrites();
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
  const std::vector<int16_t> enabled = [] {
    std::vector<int16_t> words;
    for (const SongChannel& channel : currentSong.channels) words.push_back(channel.enabled);
    return words;
  }();
  for (size_t c = 0; c < enabled.size(); ++c) {
    if (enabled[c] == 0) continue;
    BeginAt(firstCallNs, startSeconds);
    LoadSong(path);
    for (size_t other = 0; other < enabled.size(); ++other) {
      currentSong.channels[other].enabled = other == c ? enabled[c] : 0;
    }
    ChannelLoopEnd end;
    end.channel = static_cast<int>(c) + 1;
    int64_t calls = 0;
    for (int64_t now = firstCallNs; now <= limitNs && !end.reached; now += intervalNs) {
      if (++calls > maxSongRunCalls) {
        end.cutShort = true;
        break;
      }
      if (now > firstCallNs) ReplayAdvanceNanoseconds(intervalNs);
      ReplayClearFmWrites();
      MusicTick();
      for (const FmRegisterWrite& write : ReplayFmWrites()) {
        if (write.reg == rhythmRegister) {
          end.reached = true;
          end.endNs = now;
        }
      }
    }
    ends.push_back(end);
  }
  return ends;
}
