// bouncetron-zvr sync: how far a song's channels part by the time they meet their end
// commands, for one call interval and time of day, or the worst over a sweep of them.
#include <algorithm>
#include <cstdio>

#include "music/song.h"
#include "song_runner.h"
#include "zvr_commands.h"

namespace {

// Measures how far apart a song's channels reach their end commands and turns that into an exit
// code. Sync loads the song, then runs MeasureSync for each pair of call interval and start time;
// MeasureSync gets the ends of each loop from MeasureLoopEnds and keeps the widest spread. A
// single pair is printed loop by loop, while a sweep prints its intervals and then the worst of
// them. Times are whole nanoseconds, divided by 1e9 only for printing.
constexpr int exitFailed = 1;
constexpr int64_t syncLimitNs = 20000000;  // the channels may part by 20 ms at a loop point
// One hour. It is added to each loop's first call, so a late loop gets as long a run as the first.
constexpr int64_t longestRunNs = 3600000000000;

// widestLoop starts at 1 because a spread of 0 never replaces it.
struct SyncOutcome {
  bool allEnded = true;
  int64_t widestSpreadNs = 0;
  int64_t widestLoop = 1;
};

// Runs the loops one after the other, each from the call after the earliest channel's end,
// printing every channel's end when detailed.
SyncOutcome MeasureSync(const std::string& path, int64_t intervalNs, double startSeconds,
                        int64_t loops, bool detailed) {
  SyncOutcome outcome;
  int64_t firstCallNs = 0;
  for (int64_t loop = 1; loop <= loops && outcome.allEnded; ++loop) {
    const std::vector<ChannelLoopEnd> ends =
        MeasureLoopEnds(path, firstCallNs, intervalNs, firstCallNs + longestRunNs, startSeconds);
    // The first end reached replaces both starting values. If none is reached, earliest stays at
    // INT64_MAX and must not be used in sums.
    int64_t earliest = INT64_MAX, latest = 0;
    for (const ChannelLoopEnd& end : ends) {
      if (!end.reached) continue;
      earliest = std::min(earliest, end.endNs);
      latest = std::max(latest, end.endNs);
    }
    if (detailed)
      std::printf("loop %lld, from %.6f s:\n", static_cast<long long>(loop), firstCallNs / 1e9);
    for (const ChannelLoopEnd& end : ends) {
      if (!end.reached) {
        if (detailed) std::printf("  channel %d never reaches its end command\n", end.channel);
        // The loop goes on after this, so that a detailed run still lists the remaining channels.
        outcome.allEnded = false;
      } else if (detailed) {
        std::printf("  channel %d ends at %.6f s, drift %+.3f s\n", end.channel, end.endNs / 1e9,
                    (end.endNs - earliest) / 1e9);
      }
    }
    // Leaves before earliest is used: with no ends it would still be INT64_MAX, and adding the
    // interval below would overflow.
    if (!outcome.allEnded || ends.empty()) break;
    if (detailed) std::printf("  spread %.3f s\n", (latest - earliest) / 1e9);
    // A tie keeps the earlier loop.
    if (latest - earliest > outcome.widestSpreadNs) {
      outcome.widestSpreadNs = latest - earliest;
      outcome.widestLoop = loop;
    }
    // With the earliest end at 10 s and calls 5 ms apart, the next loop starts at 10.005 s, even
    // if other channels ended later than that.
    firstCallNs = earliest + intervalNs;
  }
  return outcome;
}

// A spread of exactly 20 ms counts as within, as it does in the exit codes of Sync; keep the
// comparisons alike.
const char* Verdict(int64_t spreadNs) {
  return spreadNs <= syncLimitNs ? "within" : "more than";
}

}  // namespace

// Nanoseconds, from 1 microsecond to 40 milliseconds. Used whole with the starts below, they make
// 18 x 7 = 126 measurements.
const std::vector<int64_t> sweptIntervalsNs = {
    1000,    100000,  1000000, 2000000, 2030000,  3000000,  4900000,  5000000,  5050000,
    5100000, 5200000, 6100000, 8000000, 10000000, 16700000, 20000000, 33300000, 40000000};
// Midnight, just before 1024 s (where the clock's floats turn coarser), and through the day
// to a few minutes before midnight.
const std::vector<double> sweptStartsSeconds = {0, 1000, 21600, 43200, 50000, 75000, 86000};

int Sync(const std::string& path, const std::vector<int64_t>& intervalsNs,
         const std::vector<double>& startsSeconds, int64_t loops) {
  const int16_t loaded = BeginSongRun(path);
  if (loaded != SongLoaded) {
    std::fprintf(stderr, "bouncetron-zvr: %s: %s %d\n", path.c_str(), SongResultName(loaded),
                 loaded);
    return exitFailed;
  }
  // Only one interval with one start gets the detailed print; several of either make a sweep.
  if (intervalsNs.size() == 1 && startsSeconds.size() == 1) {
    const SyncOutcome outcome = MeasureSync(path, intervalsNs[0], startsSeconds[0], loops, true);
    if (!outcome.allEnded) return exitFailed;
    std::printf("widest spread %.3f s, %s 0.020 s\n", outcome.widestSpreadNs / 1e9,
                Verdict(outcome.widestSpreadNs));
    return outcome.widestSpreadNs <= syncLimitNs ? 0 : exitFailed;
  }
  std::printf("%zu call intervals, from %zu times of day, %lld loops each:\n", intervalsNs.size(),
              startsSeconds.size(), static_cast<long long>(loops));
  bool allEnded = true;
  // -1 means nothing measured yet, so that a true spread of 0 still counts as a result.
  int64_t worstNs = -1, worstIntervalNs = 0, worstLoop = 0;
  double worstStart = 0.0;
  for (int64_t intervalNs : intervalsNs) {
    int64_t widestNs = -1, widestLoop = 0;
    double widestStart = 0.0;
    for (double start : startsSeconds) {
      const SyncOutcome outcome = MeasureSync(path, intervalNs, start, loops, false);
      if (!outcome.allEnded) {
        std::printf("  calls %.6f s apart, from %.0f s: a channel never ends\n", intervalNs / 1e9,
                    start);
        // Remembered for the exit code while the sweep goes on, so one run shows every start that
        // fails.
        allEnded = false;
        continue;
      }
      if (outcome.widestSpreadNs > widestNs) {
        widestNs = outcome.widestSpreadNs;
        widestStart = start;
        widestLoop = outcome.widestLoop;
      }
    }
    // No start worked for this interval, and each has already printed its own line.
    if (widestNs < 0) continue;
    std::printf("  calls %.6f s apart: widest spread %.6f s (from %.0f s, loop %lld)\n",
                intervalNs / 1e9, widestNs / 1e9, widestStart, static_cast<long long>(widestLoop));
    if (widestNs > worstNs) {
      worstNs = widestNs;
      worstIntervalNs = intervalNs;
      worstStart = widestStart;
      worstLoop = widestLoop;
    }
  }
  // One pair that never ends fails the whole sweep, however small the other spreads, and the
  // closing line is not printed.
  if (!allEnded || worstNs < 0) return exitFailed;
  std::printf("widest spread %.6f s (calls %.6f s apart, from %.0f s, loop %lld), %s 0.020 s\n",
              worstNs / 1e9, worstIntervalNs / 1e9, worstStart, static_cast<long long>(worstLoop),
              Verdict(worstNs));
  return worstNs <= syncLimitNs ? 0 : exitFailed;
}
