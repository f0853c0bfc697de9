// The network's figures for measuring, a line a second.
#include "hosts/window/net/net_stats.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int64_t statsPeriodNs = 1'000'000'000;

FILE* OpenStatsFile() {
  // The initialiser runs once, at the first call, so the variable is read and the file opened a
  // single time. A failed open is remembered as null, and the complaint is not repeated.
  static FILE* file = [] {
    const char* path = std::getenv("BOUNCETRON_NET_STATS");
    if (path == nullptr || *path == '\0') return static_cast<FILE*>(nullptr);
    FILE* opened = std::fopen(path, "a");
    if (opened == nullptr)
      std::fprintf(stderr, "bouncetron: cannot write the figures to %s\n", path);
    return opened;
  }();
  return file;
}

// -1 until the first call with a file open; t_ms is counted from it.
int64_t firstNs = -1;
int64_t lastLineNs = 0;

}  // namespace

bool NetStatsDue(int64_t nowNs) {
  if (OpenStatsFile() == nullptr) return false;
  // The first call only starts the clock, so the first line comes a full period later.
  if (firstNs < 0) firstNs = lastLineNs = nowNs;
  return nowNs - lastLineNs >= statsPeriodNs;
}

void ServeNetStats(const NetStats& stats, int64_t nowNs) {
  // NetStatsDue leaves lastLineNs alone once started, so a caller that asked it first with the
  // same nowNs gets the same answer here.
  if (!NetStatsDue(nowNs)) return;
  FILE* file = OpenStatsFile();
  lastLineNs = nowNs;
  std::fprintf(file,
               "t_ms=%" PRId64 " role=%s peers=%d sent_bytes=%" PRIu64 " received_bytes=%" PRIu64
               " pictures=%" PRIu64 " picture_age_ms=%" PRId64 " picture_age_longest_ms=%" PRId64
               " clock_offset_ms=%" PRId64 " rtt_ms=%u dropped=%" PRIu64 " underruns=%" PRIu64 "\n",
               (nowNs - firstNs) / 1'000'000, stats.role, stats.peers, stats.sentBytes,
               stats.receivedBytes, stats.pictures, stats.pictureAgeMs, stats.pictureAgeLongestMs,
               stats.clockOffsetMs, stats.roundTripMs, stats.dropped, stats.underruns);
  std::fflush(file);
}
